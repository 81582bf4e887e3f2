// The selection lists of export and the choices of import.
#include "zelmo/exchange/export_selection.h"
#include "zelmo/exchange/import_choice.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

TEST(FindByPrefix, LongestSharedBeginningWins) {
  const QStringList items{"Alpha", "Beta", "Betamax"};
  const struct {
    QString text;
    int found;
  } cases[] = {{"bex", 1}, {"BETAM", 2}, {"x", -1}, {"", -1}, {"al", 0}, {"betamaxi", 2}};
  for (const auto& c : cases) EXPECT_EQ(findByPrefix(items, c.text), c.found) << c.text.toStdString();
}

TEST(ExportList, AddsEachIdOnceWhateverItsRoad) {
  rulebase::RuleBase base;
  base.categoryTable = {{"Beams", {}, {}, {"B1", "B2", "Empty1"}}, {"beams", {}, {}, {"X"}}};  // names are exact
  QStringList list{"B1"};
  addToExportList(list, {"B2", "B2", "b1"});
  addToExportList(list, rulesOfCategories(base, {"Beams"}));
  EXPECT_EQ(list, (QStringList{"B1", "B2", "b1", "Empty1"}));
}

TEST(ImportChoice, SpreadingAndRenaming) {
  QList<bool> boxes{false, false, false, false};
  spreadTick(boxes, 1, true, {1, 3});
  EXPECT_EQ(boxes, (QList<bool>{false, true, false, true}));
  spreadTick(boxes, 2, true, {1, 3});
  EXPECT_EQ(boxes, (QList<bool>{false, true, true, true}));

  rulebase::RuleBase base;
  base.ruleTable.append(rulebase::RuleRecord());
  base.ruleTable.last().jointId = "Beam";
  QList<ImportRow> rows(2);
  rows[0].jointId = "A";
  rows[1].jointId = "B";
  rows[1].newName = "Taken";
  const auto message = [](int n) { return QString("m%1").arg(n); };
  const auto isOpen = [](const QString& id) { return id == "Open1"; };
  const struct {
    QString name;
    QString refusal;
  } cases[] = {
      {"BEAM", "m5"},          {"Open1", "m3 Open1 m4"}, {"taken", "m3 taken is the name of another rule of this import."},
      {"b", "m3 b is the name of another rule of this import."}, {"Fresh", ""}, {"a b", "m3 a b the id holds the character \" \""},
      {"../x", "m3 ../x the id holds the character \"/\""},
  };
  for (const auto& c : cases) EXPECT_EQ(renameRefusal(c.name, 0, rows, base, isOpen, message), c.refusal) << c.name.toStdString();
}

}  // namespace
}  // namespace zelmo::exchange
