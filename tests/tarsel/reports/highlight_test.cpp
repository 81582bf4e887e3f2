// Highlighting the grid's current assembly: which objects the host's marking command gets, and
// which sends the toggle and the grid's moves cause.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "tarsel/reports/assembly_highlight.h"
#include "tests/tarsel/reports/cad_fixture.h"
#include "tests/tarsel/reports/own_database.h"

namespace {

using namespace tarsel::reports;
using reports_testing::CadFixture;

// Two assemblies of mark К1 (main parts A and C with one plate each) and one of Б1; a row stands
// for the objects of its part in its assembly.
struct Fixture {
  Fixture() {
    auto& d = f.drawing();
    for (const char* h : {"A", "B", "C", "D", "E"}) {
      reports_testing::Entity e;
      e.handle = h;
      e.kind = reports_testing::EntityKind::Line;
      e.points = {{0, 0, 0}, {1, 1, 0}};
      d.add(e);
    }
    const QStringList columns{"key", "sph", "mph", "prefmpn", "prefspn", "mpn", "spn", "refrx", "refry", "refrz"};
    const QList<QVariantList> rows = {
        {"1", "A", "A", "К1", "К1-1", "1", "1", 0, 0, 0}, {"2", "B", "A", "К1", "К1-2", "1", "2", 0, 0, 0},
        {"3", "C", "C", "К1", "К1-1", "1", "1", 5, 0, 0}, {"4", "D", "C", "К1", "К1-2", "1", "2", 5, 0, 0},
        {"5", "E", "E", "Б1", "Б1-1", "2", "1", 0, 0, 0}};
    for (const auto& r : rows)
      db.own->execute("INSERT INTO all_1 (key, sph, mph, prefmpn, prefspn, mpn, spn, refrx, refry, refrz) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      r);
    platform::db::Recordset table(*db.own, "SELECT * FROM all_1 ORDER BY key");
    all1 = std::make_unique<tarsel::AssemblyIndex>(table);
    f.session.runCommand = [this](platform::cad::OpenDocument& doc, const QString& text) {
      QString line = text;
      if (text.startsWith("_MrvM4CommMarkSelAdd")) {
        const auto* set = platform::cad::findByName(doc.drawing->selectionSets, "IVLK_MARK");
        line += set ? set->handles.join(",") : "(no set)";
      }
      sent << line;
    };
    highlighter = std::make_unique<AssemblyHighlighter>([this] { return std::optional<tarsel::AcadApplication>(f.app); },
                                                        [this] { return all1.get(); });
  }
  CadFixture f;
  reports_testing::OwnDatabaseFile db;
  std::unique_ptr<tarsel::AssemblyIndex> all1;
  std::unique_ptr<AssemblyHighlighter> highlighter;
  QStringList sent;
};

TEST(Highlighting, MarksTheAssemblyOrTheWholeMark) {
  Fixture x;
  const QString model = x.f.session.active()->name;
  x.highlighter->TBmarkClick(true, {"A", true, "К1", "PROFILE"}, model);
  EXPECT_EQ(x.sent, (QStringList{"_MrvM4CommUnmarkObjects\r", "_MrvM4CommMarkSelAdd _G IVLK_MARK \rA"}));
  EXPECT_TRUE(x.f.drawing().selectionSets.empty());

  // The mark column of a main-part row marks every assembly of the mark.
  x.sent.clear();
  x.highlighter->ChangeColumn({"A", true, "К1", "mname"});
  EXPECT_EQ(x.sent.last(), "_MrvM4CommMarkSelAdd _G IVLK_MARK \rA,B,C,D");

  // Another row of the same handle sends nothing; a new handle marks its assembly.
  x.sent.clear();
  x.highlighter->DataSourceDataChange({"C", true, "К1", "PROFILE"});
  EXPECT_EQ(x.sent.last(), "_MrvM4CommMarkSelAdd _G IVLK_MARK \rC");
  x.sent.clear();
  x.highlighter->DataSourceDataChange({"C", false, "К1", "PROFILE"});
  EXPECT_TRUE(x.sent.isEmpty());

  // A pick-first selection is dropped first.
  x.f.drawing().pickfirst = QStringList{"E"};
  x.highlighter->DataSourceDataChange({"E", true, "Б1", "PROFILE"});
  EXPECT_EQ(x.sent, (QStringList{"_MrvM4CommUnmarkObjects\r", "_select\r", "_MrvM4CommMarkSelAdd _G IVLK_MARK \rE"}));

  // Switching off sends only the unmarking.
  x.sent.clear();
  x.highlighter->TBmarkClick(false, {"E", true, "Б1", "PROFILE"}, model);
  EXPECT_EQ(x.sent, QStringList{"_MrvM4CommUnmarkObjects\r"});
  EXPECT_FALSE(x.highlighter->HighlightOn);
  x.highlighter->DataSourceDataChange({"A", true, "К1", "PROFILE"});
  EXPECT_EQ(x.sent.size(), 1);
}

TEST(Highlighting, UnhighlightAllRaisesTheToggle) {
  Fixture x;
  x.highlighter->HighlightOn = true;
  bool toggle = true;
  x.highlighter->toggleChanged = [&](bool on) { toggle = on; };
  x.highlighter->UnhighlightAll(1);
  EXPECT_TRUE(x.highlighter->HighlightOn);
  EXPECT_TRUE(x.sent.isEmpty());
  x.highlighter->UnhighlightAll(0);
  EXPECT_FALSE(x.highlighter->HighlightOn);
  EXPECT_FALSE(toggle);
  EXPECT_EQ(x.sent, QStringList{"_MrvM4CommUnmarkObjects\r"});
}

}  // namespace
