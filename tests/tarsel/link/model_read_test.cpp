// Reading the model end to end in process: the add-on's rows completed from the sample profile
// catalogue, the renumbering check, failed sends, and the completion rules on hand-made rows.
#include "tarsel/link/model_read.h"
#include "tarsel/link/model_to_list.h"
#include "tests/support/database_states.h"
#include "tests/tarsel/addon/addon_fixture.h"

#include <gtest/gtest.h>

using namespace tarsel;

using addon_testing::rows;

TEST(ModelRead, CompletesProfilesWeightsAssemblyWeightsSketchesAndBands) {
  addon_testing::AddonFixture f;
  const auto app = AcadApplication::inProcess(f.session);
  const ModelReadOutcome out = ReadModel(app, f.doc->name, f.paths.ownDatabase);
  ASSERT_TRUE(out.ok()) << out.message.toStdString();
  EXPECT_EQ(out.markTypes, 2);
  EXPECT_EQ(out.marks, 3);
  // I26B1: 28 kg/m × 6 m; I25K1: 62.6 kg/m × 3 m plus its plates (21.98 + 2 × 1.57).
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT sortt, qty2, PROFILE, WEIGHT, weight_s, ROUND(MWEIGHT, 6), ESKIZ, sortt2 FROM allm ORDER BY sortt"),
            (QStringList{"1|1|26Б1|168|168.00|168|Dvutavr|1", "2|2|25К1|187.8|187.80|212.92|Dvutavr|-1",
                         "3|2|_400x20|21.98|21.98|||-1", "4|2|_200x10|1.57|1.57|||-1", "5|2|_200x10|1.57|1.57|||-1"}));
}

TEST(ModelRead, StopsOnRenumberingAndOnFailedSends) {
  addon_testing::AddonFixture f;
  const auto app = AcadApplication::inProcess(f.session);

  ModelReadOutcome out = ReadModel(app, "gone.dxf", f.paths.ownDatabase);
  EXPECT_EQ(out.status, ModelReadOutcome::Status::DrawingNotFound);
  EXPECT_EQ(out.message, "Чертеж gone.dxf не найден. Пожалуйста, обновите список чертежей");

  f.send("_SpecPlace\r");
  out = ReadModel(app, f.doc->name, f.paths.ownDatabase);
  EXPECT_EQ(out.status, ModelReadOutcome::Status::Busy);
  EXPECT_EQ(out.message, "AutoCAD занят");
  f.line.cancel();

  cadhost::SteelObject loose;
  loose.kind = "beam";
  loose.mhandle = f.columns[0];
  f.add(loose);
  out = ReadModel(app, f.doc->name, f.paths.ownDatabase);
  EXPECT_EQ(out.status, ModelReadOutcome::Status::RenumberingNeeded);
  EXPECT_EQ(out.message, "Необходимо произвести перенумерацию (код=13.2)");
}

// A read refused before the add-on's rows are in the file leaves the last read whole and lets
// the caller keep showing it: the model drawing closed in AutoCAD, or another program's read
// begun as the add-on writes (its commit waits out the read and is refused, so its whole
// transaction goes).
TEST(ModelRead, ARefusedReadKeepsTheLastRead) {
  addon_testing::AddonFixture f;
  const auto app = AcadApplication::inProcess(f.session);
  platform::db::Connection own(f.paths.ownDatabase);
  ASSERT_TRUE(ReadModel(app, f.doc->name, own).ok());
  const char* sql = "SELECT sortt, mprefix_mpn, PROFILE, WEIGHT FROM allm ORDER BY sortt";
  const QStringList last = rows(f.paths.ownDatabase, sql);
  ASSERT_EQ(last.size(), 5);
  bool replaced = false;
  const auto letGo = [&] { replaced = true; };

  ModelReadOutcome out = ReadModel(app, "gone.dxf", own, letGo);
  EXPECT_EQ(out.status, ModelReadOutcome::Status::DrawingNotFound);
  EXPECT_EQ(rows(f.paths.ownDatabase, sql), last);

  const auto run = f.session.runCommand;
  f.session.runCommand = [&](platform::cad::OpenDocument& doc, const QString& text) {
    testing_support::HeldDatabase browser(f.paths.ownDatabase.toStdString(),
                                          testing_support::HeldDatabase::Hold::Reading);
    run(doc, text);
  };
  out = ReadModel(app, f.doc->name, own, letGo);
  EXPECT_EQ(out.status, ModelReadOutcome::Status::NotWritten);
  EXPECT_TRUE(out.message.endsWith("Модель не считана: остаётся последняя считанная модель. Повторите команду."))
      << out.message.toStdString();
  EXPECT_TRUE(f.history.last().startsWith("aimdb: ")) << f.history.last().toStdString();
  EXPECT_FALSE(replaced);
  EXPECT_EQ(rows(f.paths.ownDatabase, sql), last);

  // Once the other program lets go, the read goes through.
  f.session.runCommand = run;
  EXPECT_TRUE(ReadModel(app, f.doc->name, own, letGo).ok());
  EXPECT_TRUE(replaced);
  EXPECT_EQ(rows(f.paths.ownDatabase, sql), last);
}

TEST(ModelRead, CompletionRulesOnHandMadeRows) {
  addon_testing::AddonFixture f;
  platform::db::Connection own(f.paths.ownDatabase);
  const char* insert = "INSERT INTO allm (sortt, ismp, qty, PROFCLASS, PROFILE, zsprofclass, ZSPROFNAME, LENGTH, WIDTH, THICK, PERIM, "
                       "WEIGHT, compprofqty) VALUES (?, ?, ?, ?, '', ?, ?, ?, 0, ?, ?, ?, ?)";
  // A group whose first row weighs 0 with two profiles (catalogue 10 kg for 1000 mm of L100x8 is
  // 12.25), a part of the same profile, a bent plate, and a weight the add-on wrote.
  own.execute(insert, {1, "1", "3", "L8509-93", "L8509-93", "L100x8", 1000, 0, 0, 0, 2});
  own.execute(insert, {2, "0", "", "L8509-93", "L8509-93", "L100x8", 1000, 0, 0, 0, 2});
  own.execute(insert, {3, "0", "", "GNPR", "", "", 900, 10, 150, 10.6, 1});
  own.execute(insert, {4, "1", "1", "O10704-91", "O10704-91", "P219x6", 2000, 0, 0, 0, 1});
  // The assembly weight is set on first rows only: other rows keep what the add-on wrote.
  own.execute("UPDATE allm SET MWEIGHT = 7.5 WHERE sortt = 2");
  platform::db::Connection profiles(f.paths.profileDatabase);
  ProfileCatalogue catalogue(profiles);
  EXPECT_EQ(CompleteModel(own, catalogue), 4);
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT qty2, PROFCLASS, BE_PL, PROFILE, LENGTH, WIDTH, WEIGHT, ROUND(MWEIGHT, 6), ESKIZ, sortt2 FROM allm ORDER BY sortt"),
            (QStringList{"3|L8509-93||L100x8|1000|0|24.5|47.35|RPugolok1|1", "3|L8509-93||L100x8|1000|0|12.25|7.5||1",
                         "3|_19903|plate|_150x10|900|150|10.6|||1", "1|O10704-91||219x6|2000|0|63.04|63.04|Pipe|-1"}));
  // After a re-sort that puts the pipe's group first, the bands follow the new order.
  own.execute("UPDATE allm SET sortt = 0 WHERE sortt = 4");
  NumberAssemblyBands(own);
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT sortt2 FROM allm ORDER BY sortt"), (QStringList{"1", "-1", "-1", "-1"}));
}

TEST(ProfileCatalogue, LooksUpWeightsNamesAndSketchKinds) {
  addon_testing::AddonFixture f;
  platform::db::Connection profiles(f.paths.profileDatabase);
  ProfileCatalogue c(profiles);
  EXPECT_DOUBLE_EQ(c.PartWeight("I26020Б", "I26B1", "С245", 6000), 168);
  EXPECT_DOUBLE_EQ(c.PartWeight("i26020б", "I26B1", "", 6000), 0);  // exact class only
  EXPECT_NEAR(c.PartWeight("Round nach DIN", "RD10", "", 1000), 1000 * 3.14159 * 100 / 4 * 0.00000785, 1e-9);
  EXPECT_EQ(c.ProfileNameOfPart("i26020б", "i26b1"), "26Б1");
  EXPECT_EQ(c.ProfileNameOfPart("I26020Б", "nosuch"), "");
  const struct { const char* cls; const char* kind; } kinds[] = {
      {"", ""}, {"_19903", "Flat"}, {"I26020Б", "Dvutavr"}, {"nosuch", ""}, {"L8509-93", "RPugolok1"},
      {"L8510-86", "NRPugolok1"}, {"I8239-89", "Dvutavr"}, {"O10704-91", "Pipe"}, {"U8240-97", "Shveller"}, {"Round nach DIN", ""}};
  for (const auto& k : kinds) EXPECT_EQ(c.SketchKindOfClass(QString::fromUtf8(k.cls)), QString::fromUtf8(k.kind)) << k.cls;
}

TEST(ModelToList, FindsTheRowOfAPartInAnyAssemblyOfItsMark) {
  addon_testing::AddonFixture f;
  const auto app = AcadApplication::inProcess(f.session);
  f.send("_aimdb\r");
  platform::db::Connection own(f.paths.ownDatabase);
  EXPECT_EQ(LocateSelectedObject(app, own).message, "Нет выделенных объектов");
  // The second stiffener (refx 100) of the second К1 assembly is row 5 of the first assembly.
  const QString stiffener = QString::number(f.columns[1].toInt(nullptr, 16) + 3, 16).toUpper();
  f.doc->drawing->pickfirst = {stiffener};
  EXPECT_EQ(LocateSelectedObject(app, own).sortt, 5);
  EXPECT_EQ(LocateObjectRow(f.columns[1].toLower(), own).sortt, 2);
  EXPECT_EQ(LocateObjectRow(f.bolt, own).message, "Нет выделенных объектов Kelvian Steel");
}
