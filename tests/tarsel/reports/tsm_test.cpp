// The technical specification of metal on a fixture model: categories, sums per kind, grade and
// category, tsm_work, the drawn table, and the command inside its frame (refusals and clean-up).
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_ui.h"
#include "platform/ui/vorek2_progress.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/profile_designation.h"
#include "tarsel/reports/tsm_report.h"
#include "tests/support/database_states.h"
#include "tests/tarsel/reports/cad_fixture.h"
#include "tests/tarsel/reports/own_database.h"

#include <map>

namespace {

using namespace tarsel::reports;
using platform::db::Connection;
using reports_testing::CadFixture;

// sortt, ismp, typ, qty, PROFCLASS, BE_PL, PROFILE, MATER, WEIGHT
struct ModelRow {
  int sortt;
  const char* ismp;
  const char* typ;
  const char* qty;
  const char* profclass;
  const char* bePl;
  const char* profile;
  const char* mater;
  double weight;
};

// Three assemblies: a column (2 of them) with base plates, a beam (3 of them) with angles, one of
// them without a role, and an anchor tube (role without category) with a special part and a
// stair.
const std::vector<ModelRow> kModel = {
    {1, "1", "Column", "2", "I26020К", "beam", "25К1", "С255", 500},
    {2, "0", "BasePlate", "", "_19903", "plate", "_400x20", "С245", 25.12},
    {3, "0", "BasePlate", "", "_19903", "plate", "_150x10", "С245", 1.5},
    {4, "1", "Beam", "3", "I26020Б", "beam", "30Б1", "С255", 300},
    {5, "0", "Purlin", "", "L8509-93", "beam", "L50x5", "С245", 10},
    {6, "0", "", "", "L8509-93", "beam", "L50x5", "С245", 2},
    {7, "1", "Anchor", "1", "R10704-91", "beam", "Тр57x3", "С255", 8},
    {8, "0", "", "", "XX", "spec", "anything", "С255", 99},
    {9, "0", "", "", "", "stair", "", "С245", 50},
};

struct OwnDatabase : reports_testing::OwnDatabaseFile {
  explicit OwnDatabase(const std::vector<ModelRow>& model = kModel) {
    addCategories({{"-", "", ""},
                   {"Column", "Колонны", "Колонна"},
                   {"Beam", "Балки", "Балка"},
                   {"Purlin", "Балки", "Прогон"},
                   {"BasePlate", "Детали опирания колонн", "Опорная плита"}});
    for (const ModelRow& r : model)
      addRow({"sortt", "ismp", "typ", "qty", "PROFCLASS", "BE_PL", "PROFILE", "MATER", "WEIGHT"},
             {r.sortt, QString::fromUtf8(r.ismp), QString::fromUtf8(r.typ), QString::fromUtf8(r.qty),
              QString::fromUtf8(r.profclass), QString::fromUtf8(r.bePl), QString::fromUtf8(r.profile),
              QString::fromUtf8(r.mater), r.weight});
  }
};

using Key = std::tuple<QString, QString, QString, QString>;  // kind, grade, designation, category

std::map<Key, double> massesOf(const TsmData& data) {
  std::map<Key, double> out;
  for (const TsmLine& line : data.lines)
    for (size_t c = 0; c < line.masses.size(); ++c)
      if (line.masses[c] != 0) out[{line.kind, line.grade, line.designation, data.categories[int(c)]}] = line.masses[c];
  return out;
}

TEST(TsmData, MassesPerKindGradeAndCategory) {
  OwnDatabase db;
  const CategoryTable categories = readCategoryTable(*db.own);
  const auto rows = readTsmSource(*db.own, categories);
  {
    const TsmData data = collectTsm(rows, categories, true);
    EXPECT_EQ(data.categories, (QStringList{"Колонны", "Балки", "Прочее"}));
    // Each part's mass times its assembly's count; parts take their main part's role.
    const std::map<Key, double> expected = {
        {{"I26020К", "С255", "*25К1", "Колонны"}, 500 * 2},
        {{"_19903", "С245", "_x020", "Колонны"}, 25.12 * 2},
        {{"_19903", "С245", "_x010", "Колонны"}, 1.5 * 2},
        {{"I26020Б", "С255", "*30Б1", "Балки"}, 300 * 3},
        {{"L8509-93", "С245", "*L50x5", "Балки"}, (10 + 2) * 3},
        {{"R10704-91", "С255", "R57x3", "Прочее"}, 8},
        {{"Прочее", "С245", "*", "Прочее"}, 50},
    };
    const auto got = massesOf(data);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [key, mass] : expected) {
      ASSERT_TRUE(got.count(key)) << std::get<0>(key).toStdString() << " " << std::get<2>(key).toStdString();
      EXPECT_NEAR(got.at(key), mass, 1e-9);
    }
  }
  {
    // Each part with its own role: the angle without a role and the base plates' category appear.
    const TsmData data = collectTsm(rows, categories, false);
    EXPECT_EQ(data.categories, (QStringList{"Колонны", "Детали опирания колонн", "Балки", "Прочее"}));
    const auto got = massesOf(data);
    EXPECT_NEAR((got.at({"L8509-93", "С245", "*L50x5", "Балки"})), 30, 1e-9);
    EXPECT_NEAR((got.at({"L8509-93", "С245", "*L50x5", "Прочее"})), 6, 1e-9);
    EXPECT_NEAR((got.at({"_19903", "С245", "_x020", "Детали опирания колонн"})), 50.24, 1e-9);
  }
}

TEST(TsmData, AllRolesMappedGiveNoOtherColumn) {
  OwnDatabase db({{1, "1", "Column", "1", "I26020К", "beam", "25К1", "С255", 10},
                  {2, "0", "", "", "_19903", "plate", "_10x8", "С245", 1}});
  const CategoryTable categories = readCategoryTable(*db.own);
  EXPECT_EQ(collectTsm(readTsmSource(*db.own, categories), categories, true).categories, QStringList{"Колонны"});
  EXPECT_EQ(collectTsm(readTsmSource(*db.own, categories), categories, false).categories,
            (QStringList{"Колонны", "Прочее"}));
}

TEST(TsmData, ZeroMassCheckAndWorkTable) {
  OwnDatabase db;
  const CategoryTable categories = readCategoryTable(*db.own);
  auto rows = readTsmSource(*db.own, categories);
  EXPECT_FALSE(zeroMassRow(rows));
  rows[4].weight = 0.0005;
  EXPECT_EQ(zeroMassRow(rows), 5);
  // Every row counts: a light row without a number stops the command as well.
  rows[4].sortt = 0;
  EXPECT_EQ(zeroMassRow(rows), 0);
  TsmCollector collector(categories, true);
  for (const TsmSourceRow& r : rows) collector.add(r);
  EXPECT_EQ(collector.zeroMassRow(), 0);

  TsmData data = collectTsm(readTsmSource(*db.own, categories), categories, true);
  storeTsmWork(*db.own, data);
  EXPECT_EQ(db.own->scalar("SELECT COUNT(*) FROM tsm_work").toInt(), 7);
  EXPECT_NEAR(db.own->scalar("SELECT SUM(IFNULL(M1,0) + IFNULL(M2,0) + IFNULL(M3,0)) FROM tsm_work").toDouble(),
              1000 + 50.24 + 3 + 900 + 36 + 8 + 50, 1e-9);
  QStringList order;
  for (const TsmLine& l : data.lines) order << l.kind + "/" + l.designation;
  EXPECT_EQ(order, (QStringList{"_19903/_x010", "_19903/_x020", "I26020Б/*30Б1", "I26020К/*25К1", "L8509-93/*L50x5",
                                "R10704-91/R57x3", "Прочее/*"}));
}

TEST(TsmData, CategoryTitlesSplitIntoHeadingLines) {
  const struct {
    const char* title;
    QStringList lines;
  } cases[] = {
      {"Колонны", {"Колонны"}},
      {"  Балки  ", {"Балки"}},
      {"Детали опирания колонн", {"Детали", "опирания колонн"}},
      {"Связи\\по колоннам\\и фермам", {"Связи", "по колоннам", "и фермам"}},
      {"Конструкции,площадок и лестниц", {"Конструкции,", "площадок и", "лестниц"}},
      {"Металлоконструкциипокрытия", {"Металлоконструкциипокрытия"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCategoryTitle(QString::fromUtf8(c.title)), c.lines) << c.title;
}

TEST(TsmData, DesignationsAndKindTitles) {
  const struct {
    int mode;
    const char* profile;
    const char* kind;
    const char* expected;
  } cases[] = {
      {1, "Гн.100x4", "S25577", "SG100x4"},    {3, "Гн.100x4", "S25577", "@SG100x4"},
      {4, "Гн.120x80x5", "P67-2287-80", "@PG120x80x5"},
      {1, "_150x8", "_19903", "_x008"},        {4, "_150x8", "_19903", "@_x008"},  {3, "_150x12", "_F19903", "_x012"},
      {4, "ПВ 506x4", "_3626", "@4"},          {1, "ПВ 506x4", "_3626", "4"},
      {1, "Тр57x3", "R8732-78", "R57x3"},      {4, "Тр57x3", "R8732-78", "@R57x3"},
      {1, "30Б1", "I26020Б", "*30Б1"},         {3, "30Б1", "I26020Б", "30Б1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatProfileDesignation(c.mode, QString::fromUtf8(c.profile), QString::fromUtf8(c.kind)),
              QString::fromUtf8(c.expected))
        << c.profile << " " << c.kind << " mode " << c.mode;
  EXPECT_EQ(ProfileKindTitle("I8239-89"), "Балки двутавровые@по ГОСТ 8239-89");
  EXPECT_EQ(ProfileKindTitle("gr#Настил"), "Настил");
  EXPECT_EQ(ProfileKindTitle("PL19903-74", [](const QString&) { return QStringLiteral("Лист"); }), "Лист");
  EXPECT_EQ(ProfileKindTitle("XX"), "Спецдеталь");
}

// The drawn rows as their texts in one line each ("|" between the cells of a row).
QStringList drawnRows(CadFixture& f) {
  std::map<double, QStringList, std::greater<>> rows;
  std::vector<const reports_testing::Entity*> texts;
  for (const auto* e : f.onLayer("ZS_TSM"))
    if (e->kind == reports_testing::EntityKind::Text && e->rotation == 0) texts.push_back(e);
  std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->points[0].x < b->points[0].x; });
  for (const auto* e : texts) rows[std::round(e->points[0].y * 10) / 10] << e->text;
  QStringList out;
  for (const auto& [y, cells] : rows) out << cells.join("|");
  return out;
}

struct Drawn {
  explicit Drawn(const std::vector<ModelRow>& model = kModel) : db(model) {
    auto& ui = platform::ui::ScriptedUi::install();
    (void)ui;
    const CategoryTable categories = readCategoryTable(*db.own);
    data = collectTsm(readTsmSource(*db.own, categories), categories, true);
    storeTsmWork(*db.own, data);
    DrawEnvironment env;
    env.hostBinRoot = f.binRoot();
    env.placementPoll = std::chrono::milliseconds(1);
    MyAcadDraw draw(env);
    draw.AttachDocument(f.app, QString());
    Tspecparams p;
    p.fontFile = "txt.shx";
    p.thickLineWidth = 0;
    const int n = int(data.categories.size());
    EXPECT_EQ(draw.Start(kCodeTsm, tsmColumnWidths(n), n + 3, p), 0);
    drawTsm(draw, data, p.headerHeight, [](const QString& k) { return ProfileKindTitle(k); });
    draw.Finish(2);
  }
  OwnDatabase db;
  CadFixture f{594, 420};
  TsmData data;
};

TEST(TsmDrawing, TableRowsSubtotalsAndTotals) {
  Drawn d;
  const QStringList rows = drawnRows(d.f);
  const QString all = rows.join("\n");
  EXPECT_TRUE(rows.contains("ТЕХНИЧЕСКАЯ СПЕЦИФИКАЦИЯ МЕТАЛЛА НА ОБЪЕКТ")) << all.toStdString();
  // The plate kind: title lines beside its rows, "-", delta and the thickness without zeros.
  EXPECT_TRUE(rows.contains("Прокат листовой горячекатаный|С245|-|d|10|3.00|3.00")) << all.toStdString();
  EXPECT_TRUE(rows.contains("по ГОСТ 19903-74|-|d|20|50.24|50.24")) << all.toStdString();
  EXPECT_TRUE(rows.contains("Итого|53.24|53.24")) << all.toStdString();
  EXPECT_TRUE(rows.contains("Всего профиля|53.24|53.24")) << all.toStdString();
  EXPECT_TRUE(rows.contains("Итого масса металла|С245|53.24|53.24")) << all.toStdString();
  // The object: all grades, then each grade with its standard.
  EXPECT_TRUE(rows.contains("Всего масса металла|1053.24|936.00|58.00|2047.24")) << all.toStdString();
  EXPECT_TRUE(rows.contains("В том числе по маркам|С245|ГОСТ 27772-88*|53.24|36.00|50.00|139.24")) << all.toStdString();
  EXPECT_TRUE(rows.contains("металла|С255|ГОСТ 27772-88*|1000.00|900.00|8.00|1908.00")) << all.toStdString();

  // Grade subtotals stand in the category columns: "Итого" under the designation.
  const auto texts = d.f.onLayer("ZS_TSM");
  const auto* itogo = *std::find_if(texts.begin(), texts.end(), [](auto* e) { return e->text == "Итого"; });
  EXPECT_DOUBLE_EQ(itogo->points[0].x, 589 - 4 * 20 - 45 + 3 + d.f.displacementX);
  // Rotated category headings and the total column.
  QStringList rotated;
  for (const auto* e : texts)
    if (e->rotation != 0) rotated << e->text;
  EXPECT_EQ(rotated, (QStringList{"Колонны", "Балки", "Прочее", "Общая масса, кг"}));
  // Vertical rules run from the frame down to the table's bottom.
  int rules = 0;
  for (const auto* e : texts)
    if (e->kind == reports_testing::EntityKind::Polyline && e->points[0].x == e->points[1].x) {
      ++rules;
      EXPECT_DOUBLE_EQ(e->width, 0.3);
    }
  EXPECT_EQ(rules, 2 + 4 + 2);
  EXPECT_EQ(d.f.commands.back(), "_move _G IVLK_MOVE  589,415\r");
}

TEST(TsmDrawing, ExpandedAndLentilSheetsShowTheirThickness) {
  Drawn d({{1, "1", "Column", "1", "I26020К", "beam", "25К1", "С255", 500},
           {2, "0", "", "", "_8568", "plate", "_300x10", "С245", 7},
           {3, "0", "", "", "_3626", "plate", "ПВ 506x4", "С245", 3}});
  const QStringList rows = drawnRows(d.f);
  EXPECT_TRUE(rows.contains("Листы стальные|С245|10|7.00|7.00")) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows.contains("Листы стальные|С245|4|3.00|3.00")) << rows.join("\n").toStdString();
}

TEST(TsmData, CategoryNamesKeepTheirBlanksUntilTheHeading) {
  OwnDatabase db({{1, "1", "Column", "1", "I26020К", "beam", "25К1", "С255", 500}});
  db.own->execute("UPDATE categs SET CATEG = ' Колонны ' WHERE KEYY = 'Column'");
  const CategoryTable categories = readCategoryTable(*db.own);
  const TsmData data = collectTsm(readTsmSource(*db.own, categories), categories, true);
  EXPECT_EQ(data.categories, QStringList{" Колонны "});
  EXPECT_EQ(splitCategoryTitle(data.categories[0]), QStringList{"Колонны"});
}

TEST(TsmDrawing, TitleLinesBeyondTheRowsOfAKindGetEmptyRows) {
  Drawn d;
  // "Двутавры ... К" has three title lines, one data row and one subtotal: one empty row.
  const QStringList rows = drawnRows(d.f);
  const qsizetype at = rows.indexOf("Двутавры стальные горячека-|С255|25К1|1000.00|1000.00");
  ASSERT_GE(at, 0) << rows.join("\n").toStdString();
  EXPECT_EQ(rows[at + 1], "таные с параллельными гранями|Итого|1000.00|1000.00");
  EXPECT_EQ(rows[at + 2], "полок типа К по ГОСТ 26020-83");
  EXPECT_EQ(rows[at + 3], "Всего профиля|1000.00|1000.00");
}

// The command inside its frame, with the main window's hooks recorded.
struct Command {
  Command() : ui(platform::ui::ScriptedUi::install()) {
    common::HostInstallation host;
    host.target = 10;
    host.hostBinRoot = f.binRoot();
    zs56.Init(host, QString(), f.windowsFolder());
    context.zs56 = &zs56;
    context.settings = &settings;
    settings << "Font1=txt.shx";
    context.acad = f.app;
    context.workDrawingName = f.session.active()->name;
    context.own = [this] { return db.own.get(); };
    context.modelOpen = [] { return true; };
    context.postPendingEdit = [this] { log << "post"; };
    context.highlightOn = [this] { return highlight; };
    context.unhighlightAll = [this] { log << "unhighlight"; highlight = false; };
    context.releaseGroupingAndFilter = [this] { log << "release"; };
    context.setGridControlsEnabled = [this](bool on) { log << (on ? "grid on" : "grid off"); };
    context.selectRowBySortt = [this](int s) { log << QString("select %1").arg(s); };
  }
  void run() {
    platform::ui::guarded([&] { runTechnicalSpecification(context); });
  }
  platform::ui::ScriptedUi& ui;
  OwnDatabase db;
  CadFixture f;
  tarsel::Tzs56 zs56;
  tarsel::SettingsList settings;
  ReportContext context;
  QStringList log;
  bool highlight = true;
};

TEST(TsmCommand, DrawsAfterSwitchingHighlightingOffAndLeavesTheGridLive) {
  Command c;
  c.run();
  EXPECT_TRUE(c.ui.shown().empty()) << c.ui.shown()[0].text.toStdString();
  EXPECT_EQ(c.log, (QStringList{"post", "unhighlight", "grid off", "release", "grid on"}));
  EXPECT_FALSE(c.f.textsOn("ZS_TSM").isEmpty());
  EXPECT_EQ(c.db.own->scalar("SELECT COUNT(*) FROM tsm_work").toInt(), 7);
}

TEST(TsmCommand, RefusalsLeaveNothingBehind) {
  const struct {
    const char* name;
    std::function<void(Command&)> arrange;
    const char* message;
    const char* selected;
  } cases[] = {
      {"busy", [](Command& c) { c.f.busy = true; }, "AutoCAD занят", nullptr},
      {"zero mass", [](Command& c) { c.db.own->execute("UPDATE allm SET WEIGHT = 0 WHERE sortt = 5"); },
       "Нулевая масса элемента (возможно не задан материал)", "select 5"},
      {"21 grades",
       [](Command& c) {
         for (int g = 0; g < 21; ++g)
           c.db.own->execute("INSERT INTO allm (sortt, ismp, typ, qty, PROFCLASS, BE_PL, PROFILE, MATER, WEIGHT) "
                             "VALUES (?, '0', 'Beam', '', 'L8510-86', 'beam', 'L63x40x5', ?, 1)",
                             {20 + g, QString("С%1").arg(300 + g)});
       },
       "Ошибка: minv>20", nullptr},
      {"no font", [](Command& c) { std::filesystem::remove(c.f.dir / "host/Shared/Support/txt.shx"); }, "Шрифт не найден",
       nullptr},
      {"AutoCAD gone", [](Command& c) { c.f.session.runCommand = nullptr; }, "no command line", nullptr},
  };
  for (const auto& k : cases) {
    Command c;
    c.f.drawing().requireLayer("Mine");
    c.f.drawing().activeLayer = "Mine";
    k.arrange(c);
    c.run();
    ASSERT_FALSE(c.ui.shown().empty()) << k.name;
    EXPECT_TRUE(c.ui.shown().back().text.contains(QString::fromUtf8(k.message))) << k.name << ": "
                                                                               << c.ui.shown().back().text.toStdString();
    if (k.selected) {
      EXPECT_TRUE(c.log.contains(k.selected)) << k.name;
    }
    // The grid is live again, nothing of a half-drawn table stays.
    if (c.log.contains("grid off")) {
      EXPECT_EQ(c.log.back(), "grid on") << k.name;
    }
    if (QString(k.name) != "AutoCAD gone") {
      EXPECT_TRUE(c.f.textsOn("ZS_TSM").isEmpty()) << k.name;
      EXPECT_EQ(c.f.drawing().activeLayer, "Mine") << k.name;
    }
    EXPECT_TRUE(c.f.drawing().groups.empty()) << k.name;
    EXPECT_TRUE(c.f.drawing().selectionSets.empty()) << k.name;
    EXPECT_FALSE(platform::ui::progressState().open) << k.name;
  }
}

// While another program holds vorek.mdb (in the middle of its commit), the statement waits for it
// once, says once that the file is in use, and draws nothing.
TEST(TsmCommand, AHeldDatabaseIsWaitedForOnceAndToldOnce) {
  Command c;
  c.f.drawing().requireLayer("Mine");
  c.f.drawing().activeLayer = "Mine";
  int waits = 0;
  platform::db::setLockWaitHooks({[&waits] { ++waits; }, {}, {}});
  platform::ui::setErrorText([](const std::exception& e) { return tarsel::errorText(e); });  // as the main window words them
  {
    testing_support::HeldDatabase held(c.db.file);
    c.run();
  }
  platform::ui::setErrorText({});
  platform::db::setLockWaitHooks({});
  EXPECT_EQ(waits, 1);
  ASSERT_EQ(c.ui.shown().size(), 1u);
  const QString told = c.ui.shown()[0].text;
  EXPECT_TRUE(told.contains("vorek.mdb: файл занят другой программой")) << told.toStdString();
  EXPECT_EQ(told.count("vorek.mdb"), 1) << told.toStdString();
  EXPECT_TRUE(c.f.textsOn("ZS_TSM").isEmpty());
  EXPECT_EQ(c.f.drawing().activeLayer, "Mine");
  EXPECT_EQ(c.log.back(), "grid on");
}

}  // namespace
