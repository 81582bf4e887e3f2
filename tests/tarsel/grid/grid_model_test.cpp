// The main grid's model without a window: columns, lookups, cell colours, the sort that
// renumbers sortt, the structure filter, grouping and the support-force edits.
#include <gtest/gtest.h>

#include "platform/ui/scripted_ui.h"
#include "tarsel/model/command_table.h"
#include "tarsel/model/grid_model.h"
#include "tests/tarsel/reports/own_database.h"

namespace {

using tarsel::GridModel;

const QStringList kColumns = {"sortt", "sortt2", "mp", "mprefix_mpn", "ismp", "typ", "mname", "SPN", "qty", "HANDLER", "MATER", "WEIGHT", "PROFCLASS", "PROFILE", "USILM"};

// An assembly: main-part number, whole mark number (prefix and number), mark, role key, part
// numbers of the other parts.
struct Assembly {
  QString mp, mark, name, role;
  QStringList parts;
};
const std::vector<Assembly> kAssemblies = {
    {"10", "К10", "К10", "Column", {"2", "2", "3"}},
    {"2", "К2", "К2", "Column", {"4"}},
    {"7", "Б7", "Б1", "Beam", {}},
    {"3", "С3", "С1", "Bracing", {"5", "5"}},
};

// The assemblies in reading order.
struct Fixture : reports_testing::OwnDatabaseFile {
  explicit Fixture(const std::vector<Assembly>& assemblies = kAssemblies) {
    addCategories({{"-", "", ""}, {"Column", "Колонны", "Колонна"}, {"Beam", "Балки", "Балка"}, {"Bracing", "Связи", "Связь"}});
    int sortt = 0, band = 1;
    for (const Assembly& a : assemblies) {
      addRow(kColumns, {++sortt, band, a.mp, a.mark, "1", a.role, a.name, "1", "1", QString("H%1").arg(sortt), "С255", 10.0, "I", "20Б1", ""});
      for (const QString& spn : a.parts)
        addRow(kColumns, {++sortt, band, a.mp, a.mark, "0", "", "", spn, "", QString("H%1").arg(sortt), "С255", 1.0, "_19903", "_100x8", ""});
      band = -band;
    }
    model.open(*own);
    model.setMaterials({"С255"}, {"С255 ГОСТ"});
  }
  QStringList column(const QString& field) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.text(r, field);
    return out;
  }
  GridModel model;
};

TEST(GridModel, ColumnsCaptionsAndLookups) {
  Fixture f;
  ASSERT_EQ(f.model.columnCount(), 25);
  QStringList visible;
  for (const auto& c : tarsel::gridColumns())
    if (c.visible) visible << c.caption;
  EXPECT_EQ(visible, (QStringList{"Ном.", "Марка", "Марка КМ", "Назначение", "Кол.", "Профиль", "Материал", "Длина",
                                  "Масса, кг", "M, тс.м", "N, тс", "Q, тс", "Покрытие", "Эскиз", "№ листа", "Гр.к.",
                                  "Примечание"}));
  EXPECT_EQ(f.model.headerData(10, Qt::Horizontal).toString(), "Материал");
  const int role = f.model.columnOfField("role"), material = f.model.columnOfField("mater_rn");
  EXPECT_EQ(f.model.data(f.model.index(0, role)).toString(), "Колонна");
  EXPECT_EQ(f.model.data(f.model.index(1, role)).toString(), "");
  EXPECT_EQ(f.model.data(f.model.index(0, material)).toString(), "С255 ГОСТ");
  EXPECT_EQ(f.model.pickList(f.model.columnOfField("COVER")).size(), 21);
  EXPECT_EQ(f.model.pickList(f.model.columnOfField("COVER")).last(), "П_20");
  EXPECT_EQ(f.model.pickList(role), (QStringList{"Колонна", "Балка", "Связь"}));

  // Read-only columns; the profile only on the row its editor was switched on for.
  const int profile = f.model.columnOfField("PROFILE");
  EXPECT_FALSE(f.model.flags(f.model.index(0, f.model.columnOfField("qty"))) & Qt::ItemIsEditable);
  EXPECT_FALSE(f.model.flags(f.model.index(0, f.model.columnOfField("weight_s"))) & Qt::ItemIsEditable);
  EXPECT_TRUE(f.model.flags(f.model.index(0, f.model.columnOfField("NOTE"))) & Qt::ItemIsEditable);
  EXPECT_FALSE(f.model.flags(f.model.index(2, profile)) & Qt::ItemIsEditable);
  f.model.setProfileEditorRow(2);
  EXPECT_TRUE(f.model.flags(f.model.index(2, profile)) & Qt::ItemIsEditable);
  EXPECT_FALSE(f.model.setData(f.model.index(2, profile), QString(51, 'x')));
  EXPECT_TRUE(f.model.setData(f.model.index(2, profile), "_120x10"));
  EXPECT_EQ(f.own->scalar("SELECT PROFILE FROM allm WHERE sortt = 3").toString(), "_120x10");

  // Choosing a role writes its key; choosing a material its key.
  EXPECT_TRUE(f.model.setData(f.model.index(1, role), "Связь"));
  EXPECT_EQ(f.own->scalar("SELECT typ FROM allm WHERE sortt = 2").toString(), "Bracing");
  EXPECT_FALSE(f.model.setData(f.model.index(1, role), "Нет такой"));
  // Sketch pictures by kind.
  EXPECT_EQ(tarsel::sketchKinds().size(), 19u);
  EXPECT_EQ(tarsel::sketchKindIndex("Pipe"), 5);
  EXPECT_EQ(tarsel::sketchKindIndex(""), 15);
  EXPECT_EQ(tarsel::sketchKindIndex("RPugolok"), 18);
}

TEST(GridModel, CellColours) {
  using tarsel::CellFacts;
  using tarsel::cellStyle;
  const tarsel::GridLook on{true, 0x00FFEECC}, off{false, 0x00FFEECC};
  const QColor band(0xCC, 0xEE, 0xFF);
  const struct {
    const char* field;
    CellFacts facts;
    bool selected;
    tarsel::GridLook look;
    QColor background, font;
  } cases[] = {
      {"mprefix_mpn", {"1", "", "1", "", "", "1", 1}, false, on, QColor(0, 128, 0), Qt::black},
      {"mprefix_mpn", {"", "", "0", "", "", "1", 1}, true, on, Qt::red, Qt::blue},
      {"mname", {"1", "", "1", "", "", "1", 1}, false, on, Qt::yellow, Qt::black},
      {"mname", {"", "", "0", "", "", "1", 1}, false, on, Qt::yellow, Qt::black},
      {"mname", {"1", "К1", "1", "", "", "1", 1}, false, on, Qt::cyan, Qt::black},
      {"mname", {"1", "", "0", "", "", "1", -1}, false, on, band, Qt::black},
      {"PROFILE", {"1", "", "0", "", "20Б1", "1", 1}, true, on, Qt::yellow, Qt::blue},
      {"weight_s", {"1", "", "0", "I", "20Б1", "0", 1}, false, on, Qt::red, Qt::white},
      {"weight_s", {"1", "", "0", "stair", "", "0", -1}, false, on, band, Qt::black},
      {"weight_s", {"1", "", "0", "I", "20Б1", "5", 1}, true, on, QColor(0, 0, 128), Qt::white},
      {"WEIGHT", {"1", "", "0", "I", "20Б1", "5", -1}, false, on, Qt::white, Qt::black},
      {"NOTE", {"1", "", "0", "I", "20Б1", "5", -1}, false, on, band, Qt::black},
      {"NOTE", {"1", "", "0", "I", "20Б1", "5", -1}, false, off, Qt::white, Qt::black},
  };
  for (const auto& c : cases) {
    const auto style = cellStyle(c.field, c.facts, c.selected, c.look);
    EXPECT_EQ(style.background, c.background) << c.field << " " << c.facts.mname.toStdString();
    EXPECT_EQ(style.font, c.font) << c.field;
  }
  EXPECT_TRUE(cellStyle("weight_s", {}, false, on).rightAligned);
}

TEST(GridModel, SortKeepsAssembliesTogetherAndNeverRunsOutOfNumbers) {
  Fixture f;
  ASSERT_TRUE(f.model.SortByAssembly(GridModel::SortMark));
  // К2 before К10 (numbers filled with zeros); the parts stay under their main part.
  EXPECT_EQ(f.column("mname"), (QStringList{"Б1", "К2", "", "К10", "", "", "", "С1", "", ""}));
  EXPECT_EQ(f.column("sortt"), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(f.model.sortMarkColumn(), f.model.columnOfField("mname"));
  // The same mode again does nothing; mode 0 removes the mark and keeps the rows.
  EXPECT_FALSE(f.model.SortByAssembly(GridModel::SortMark));
  EXPECT_TRUE(f.model.SortByAssembly(GridModel::SortMainPart));
  EXPECT_EQ(f.column("mp"), (QStringList{"2", "2", "3", "3", "3", "7", "10", "10", "10", "10"}));
  EXPECT_EQ(f.model.sortMarkColumn(), f.model.columnOfField("mprefix_mpn"));
  EXPECT_FALSE(f.model.SortByAssembly(GridModel::SortNone));
  EXPECT_EQ(f.model.sortMarkColumn(), -1);
  EXPECT_EQ(f.column("mp").first(), "2");
}

TEST(GridModel, RepeatedSortsOfALargeModel) {
  reports_testing::OwnDatabaseFile db;
  db.addCategories({{"-", "", ""}, {"Beam", "Балки", "Балка"}});
  db.own->begin();
  for (int i = 1; i <= 3000; ++i)
    db.addRow({"sortt", "mp", "ismp", "typ", "mname"},
              {i, QString::number(i % 97), i % 3 == 1 ? "1" : "0", "Beam", i % 3 == 1 ? QString("К%1").arg(i % 89) : ""});
  db.own->commit();
  GridModel model;
  model.open(*db.own);
  for (int round = 0; round < 12; ++round)
    for (int mode : {GridModel::SortMark, GridModel::SortRole, GridModel::SortMainPart}) model.SortByAssembly(mode);
  EXPECT_EQ(db.own->scalar("SELECT MAX(sortt) FROM allm").toInt(), 3000);
  EXPECT_EQ(db.own->scalar("SELECT COUNT(DISTINCT sortt) FROM allm").toInt(), 3000);
}

TEST(GridModel, SortOfRowsSharingASorttNumber) {
  reports_testing::OwnDatabaseFile db;
  db.addCategories({{"-", "", ""}});
  for (const auto& [sortt, mark] : std::vector<std::pair<int, QString>>{{1, "Б2"}, {1, "Б1"}, {0, "А1"}})
    db.addRow({"sortt", "ismp", "mname"}, {sortt, "1", mark});
  GridModel model;
  model.open(*db.own);
  ASSERT_TRUE(model.SortByAssembly(GridModel::SortMark));
  QStringList order;
  for (int r = 0; r < model.rowCount(); ++r) order << model.text(r, "mname") + "=" + model.text(r, "sortt");
  EXPECT_EQ(order, (QStringList{"А1=1", "Б1=2", "Б2=3"}));
  EXPECT_EQ(db.own->scalar("SELECT group_concat(mname || '=' || sortt, ' ') FROM (SELECT * FROM allm ORDER BY sortt)").toString(),
            "А1=1 Б1=2 Б2=3");
}

TEST(GridModel, StructureFilterShowsMainPartsOnly) {
  Fixture f;
  f.model.setStructureFilter(true);
  EXPECT_EQ(f.column("mname"), (QStringList{"К10", "К2", "Б1", "С1"}));
  f.model.setStructureFilter(false);
  EXPECT_EQ(f.model.rowCount(), 10);
  EXPECT_EQ(f.model.mainPartRowAtOrAbove(3), 0);
  EXPECT_EQ(f.model.mainPartRowAtOrAbove(5), 4);
  // A sort switches the filter off.
  f.model.setStructureFilter(true);
  f.model.SortByAssembly(GridModel::SortRole);
  EXPECT_FALSE(f.model.structureFilter());
  EXPECT_EQ(f.model.rowCount(), 10);
}

TEST(GridModel, GroupingMergesEqualPartsOfAnAssembly) {
  Fixture f;
  f.model.GroupElements();
  // К10 has two parts "2": the first shows 2, the second is gone; С1's two parts "5" likewise.
  EXPECT_EQ(f.column("SPN"), (QStringList{"1", "2", "3", "1", "4", "1", "1", "5"}));
  EXPECT_EQ(f.column("qty"), (QStringList{"1", "2", "", "1", "", "1", "1", "2"}));
  EXPECT_EQ(f.own->scalar("SELECT COUNT(*) FROM allm").toInt(), 8);
  EXPECT_TRUE(f.model.ModelReady);
}

// Б1, К1 and Р1 share the main-part number "1": their parts are told apart by the whole mark.
const std::vector<Assembly> kMarksSharingANumber = {
    {"1", "Б1", "Б1", "Beam", {"2", "2"}},
    {"1", "К1", "К1", "Column", {"2", "3", "3", "3"}},
    {"1", "Р1", "Р1", "Bracing", {"2", "3"}},
};

TEST(GridModel, GroupingKeepsMarksSharingAMainPartNumberApart) {
  Fixture f(kMarksSharingANumber);
  f.model.GroupElements();
  EXPECT_EQ(f.column("mprefix_mpn"), (QStringList{"Б1", "Б1", "К1", "К1", "К1", "Р1", "Р1", "Р1"}));
  EXPECT_EQ(f.column("SPN"), (QStringList{"1", "2", "1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(f.column("qty"), (QStringList{"1", "2", "1", "", "3", "1", "", ""}));
}

TEST(GridModel, SupportForces) {
  Fixture f;
  f.model.setForce(1, "Конструктивно");
  EXPECT_EQ(f.model.text(1, "USILM"), "Конструктивно");
  // "Включить все" on a row of the fourth block changes only that block.
  f.model.setForceForBlock(8, true);
  EXPECT_EQ(f.column("USILM"), (QStringList{"", "Конструктивно", "", "", "", "", "", "*", "*", "*"}));
  f.model.setForceForBlock(7, false);
  EXPECT_EQ(f.column("USILM"), (QStringList{"", "Конструктивно", "", "", "", "", "", "", "", ""}));
}

TEST(GridModel, SupportForcesForAMarkSharingItsNumberWithItsNeighbours) {
  Fixture f(kMarksSharingANumber);
  f.model.setForceForBlock(4, true);  // a part of К1
  EXPECT_EQ(f.column("USILM"), (QStringList{"", "", "", "*", "*", "*", "*", "*", "", "", ""}));
}

// A mark renamed on its main part's row: every row of the mark follows at once, in the grid and
// in allm, the rows the structure filter hides too, and so does a name put back after a failed
// write-back. Marks sharing the main-part number stay as they are, and so does the rest of the
// mark after an edit on a part's own row.
TEST(GridModel, EveryRowOfARenamedMarkFollows) {
  Fixture f(kMarksSharingANumber);
  const auto stored = [&](const char* field) {
    return f.own
        ->scalar(
            QString("SELECT group_concat(coalesce(%1, ''), ',') FROM (SELECT * FROM allm ORDER BY sortt)").arg(field))
        .toString();
  };
  const int km = f.model.columnOfField("KMNAME");
  ASSERT_TRUE(f.model.setData(f.model.index(3, km), "КМ-1"));
  const QStringList renamed = {"", "", "", "КМ-1", "КМ-1", "КМ-1", "КМ-1", "КМ-1", "", "", ""};
  EXPECT_EQ(f.column("KMNAME"), renamed);
  EXPECT_EQ(stored("KMNAME"), renamed.join(','));

  f.model.setStructureFilter(true);
  ASSERT_EQ(f.column("mname"), (QStringList{"Б1", "К1", "Р1"}));
  ASSERT_TRUE(f.model.setData(f.model.index(2, f.model.columnOfField("mname")), "Р7"));
  f.model.setStructureFilter(false);
  EXPECT_EQ(f.column("mname"), (QStringList{"Б1", "", "", "К1", "", "", "", "", "Р7", "Р7", "Р7"}));
  EXPECT_EQ(stored("mname"), "Б1,,,К1,,,,,Р7,Р7,Р7");

  ASSERT_TRUE(f.model.restoreRow(3, {{"KMNAME", ""}}));
  EXPECT_EQ(stored("KMNAME"), QStringList(11, "").join(','));
  ASSERT_TRUE(f.model.setData(f.model.index(9, km), "Р-деталь"));
  EXPECT_EQ(stored("KMNAME"), ",,,,,,,,,Р-деталь,");
}

// A text longer than its column of allm declares (VARCHAR(n)) is refused with a box naming the
// column and the limit, and nothing is written; a text of the full length is stored. Each text
// column the grid edits by typing.
TEST(GridModel, TextsLongerThanTheirColumnAreRefusedWithTheLimit) {
  struct Column {
    const char* field;
    const char* caption;
    int limit;
  };
  const Column columns[] = {{"mname", "Марка", 30},    {"KMNAME", "Марка КМ", 30},  {"NOTE", "Примечание", 50},
                            {"LIST_NUMB", "№ листа", 5}, {"GRKONSTR", "Гр.к.", 5}, {"USILN", "N, тс", 255}};
  auto& ui = platform::ui::ScriptedUi::install();
  Fixture f;
  for (const Column& c : columns) {
    SCOPED_TRACE(c.field);
    ui.clear();
    const QModelIndex cell = f.model.index(0, f.model.columnOfField(c.field));
    const QString before = f.model.text(0, c.field);
    EXPECT_FALSE(f.model.setData(cell, QString(c.limit + 1, QChar(0x0416))));
    EXPECT_EQ(f.own->scalar(QString("SELECT ifnull(%1, '') FROM allm WHERE sortt = 1").arg(c.field)).toString(), before);
    EXPECT_EQ(f.model.text(0, c.field), before);
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.contains(QString("\"%1\" вмещает не более %2 символов").arg(c.caption).arg(c.limit)))
        << ui.shown()[0].text.toStdString();

    ui.clear();
    EXPECT_TRUE(f.model.setData(cell, QString(c.limit, QChar(0x0416))));
    EXPECT_EQ(f.own->scalar(QString("SELECT %1 FROM allm WHERE sortt = 1").arg(c.field)).toString().size(), c.limit);
    EXPECT_TRUE(ui.shown().empty());
  }
}

// A program's edits of several rows (auto-marking) are refused all together when one text is too
// long for its column: no row is written, one box names the limit.
TEST(GridModel, ProgramEditsWithATooLongTextStoreNothing) {
  auto& ui = platform::ui::ScriptedUi::install();
  Fixture f;
  std::vector<GridModel::RowEdit> edits = {{0, {{"mname", "М1"}}, {}}, {4, {{"KMNAME", QString(40, 'K')}}, {}}};
  EXPECT_FALSE(f.model.storeEdits(edits, "Автомаркировка не выполнена."));
  EXPECT_EQ(f.column("mname")[0], "К10");
  EXPECT_EQ(f.own->scalar("SELECT count(*) FROM allm WHERE mname = 'М1' OR length(KMNAME) > 30").toInt(), 0);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.contains("\"Марка КМ\" вмещает не более 30 символов")) << ui.shown()[0].text.toStdString();
  EXPECT_TRUE(ui.shown()[0].text.endsWith("Автомаркировка не выполнена."));
}

// The controls a read model enables, named independently of the command table.
const QStringList kModelControls = {
    "TBmhide", "TBmark", "TBpart2rec", "TBmhide2", "TBautomark", "TBcateg", "TBvybmet", "TBexcel", "TBvedel_new",
    "TBvedeldwg", "TBvms", "TBmake_tsm", "TBvedotprel", "TBvedotpreldwg", "TBcover", "TBspecLast", "TBvmm", "TBvmm_new",
    "TBac71", "TBac72", "TBac73", "MImark", "C1", "MIskrstr", "MIsgrelem", "MIamark", "MIcateg", "MIvemod", "MIvedraw",
    "MItsm", "MIvoemod", "MIvemodexcel", "MIspoeexcel", "MIvoedraw", "MIsoe", "MIvmm", "MIvmsh", "MIpokr", "MIac71",
    "MIac72", "MIac73"};

TEST(CommandStates, ExactlyTheModelControlsWaitForARead) {
  for (const QString& name : kModelControls) {
    const auto* c = tarsel::findCommand(name);
    ASSERT_TRUE(c) << name.toStdString();
    EXPECT_FALSE(tarsel::commandEnabled(*c, 0, true)) << name.toStdString();
    EXPECT_FALSE(tarsel::commandEnabled(*c, 9, true)) << name.toStdString();
    EXPECT_TRUE(tarsel::commandEnabled(*c, 10, true)) << name.toStdString();
  }
  // The read, the settings, "Выход" and the About item are never disabled; nothing else waits.
  for (const auto& c : tarsel::mainWindowCommands()) {
    const bool listed = kModelControls.contains(c.toolButton) || kModelControls.contains(c.menuItem);
    EXPECT_EQ(tarsel::commandEnabled(c, 0, true), !listed) << c.id.toStdString();
  }
  for (const char* name : {"TBreadmdb", "MIreadm", "TBconfig", "N5", "TBbconfig", "N4", "N6", "MIabout"})
    ASSERT_TRUE(tarsel::findCommand(name)) << name;
  // The weld statement stays off when its button was hidden at start.
  EXPECT_FALSE(tarsel::commandEnabled(*tarsel::findCommand("TBvms"), 10, false));
}

}  // namespace
