// The statement of erection fasteners: reading own table bolts, the aggregation lists over the
// sample host base, "_bolts1.txt", the add-on's settings command and the drawn table.
#include <gtest/gtest.h>

#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/fasteners.h"
#include "tarsel/reports/weld_statement.h"
#include "tests/tarsel/reports/own_database.h"
#include "tests/tarsel/reports/statements_fixture.h"

namespace {

using namespace tarsel;
using namespace tarsel::reports;

// Class and standard are fixed here, so two rows differ in no more than the caller passes. The
// number of bolts is nx * ny: 2, 3 stands for six.
BoltRow bolt(int diam, int length, double paket, int nx, int ny, const char* set = "1", const char* note = "") {
  BoltRow b;
  b.diam = diam;
  b.length = length;
  b.paket = paket;
  b.bbxx = nx;
  b.bbyy = ny;
  b.komplekt = set;
  b.prochn = "5.8";
  b.gost = "7798-70";
  b.note = QString::fromUtf8(note);
  return b;
}

// The first read of the empty table also writes a row with the handler "***". The second read
// neither returns that row nor adds another, as the count of 1 shows.
TEST(Fasteners, EmptyBoltsTableGetsTheMarkerRowAndStaysEmpty) {
  reports_testing::OwnDatabaseFile db;
  EXPECT_TRUE(readBoltRows(*db.own).empty());
  EXPECT_EQ(db.own->scalar("SELECT handler FROM bolts").toString(), "***");
  EXPECT_TRUE(readBoltRows(*db.own).empty());
  EXPECT_EQ(db.own->scalar("SELECT COUNT(*) FROM bolts").toInt(), 1);
  // The marker row is removed so that the inserted row stands alone, as in a filled table.
  db.own->execute("DELETE FROM bolts");
  db.own->execute("INSERT INTO bolts (handler, paket, bb_xx, bb_yy, diam, komplekt, length, prochn, gost, note) "
                  "VALUES ('1F', 40.4, 2, 3, 16, '1', 60, '5.8', '7798-70', 'x')");
  const auto rows = readBoltRows(*db.own);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].bbxx * rows[0].bbyy, 6);
  EXPECT_DOUBLE_EQ(rows[0].paket, 40.4);
}

// Diameter, length, rounded package and note decide the line. Packages 40 and 40.2 both become 40,
// so 2*3, 1*2 and the one bolt of set 2 add up to 9. The set number does not split bolts, while
// package 20 and the note "монт." get lines of their own.
TEST(Fasteners, LinesAddUpPerBoltPackageAndNote) {
  reports_testing::SampleHostBase host;
  BoltSetLookup lookup(host.base.get(), [](const QString&) {});
  const FastenerLists lists = CollectFasteners(
      {bolt(16, 60, 40, 2, 3), bolt(16, 60, 40.2, 1, 2), bolt(16, 60, 20, 2, 2), bolt(16, 60, 40, 1, 1, "1", "монт."),
       bolt(12, 40, 16, 1, 2), bolt(16, 65, 40, 1, 1), bolt(16, 60, 40, 1, 1, "2")},
      lookup);
  // A key holds name, package, length, standard, class and note, joined by "==". With an empty
  // note it ends in "==", and the format's own "=" before the count makes that "===2".
  QStringList bolts;
  for (const FastenerLine& l : lists.bolts) bolts << QString("%1=%2").arg(l.key).arg(l.count);
  // The lines come out in the order of their keys, not of the input: the М12 bolt was passed fifth
  // and stands first.
  EXPECT_EQ(bolts, (QStringList{"Болт М12-6gx40.58 ГОСТ 7798-70==16==40==7798-70==5.8===2",
                                "Болт М16-6gx60.58 ГОСТ 7798-70==20==60==7798-70==5.8===4",
                                "Болт М16-6gx60.58 ГОСТ 7798-70==40==60==7798-70==5.8===9",
                                "Болт М16-6gx60.58 ГОСТ 7798-70==40==60==7798-70==5.8==монт.=1",
                                "Неопр. болт М16==40==65==7798-70==5.8===1"}));
  // Each line keeps its own looked-up figures, whatever the order of the lookups.
  EXPECT_DOUBLE_EQ(lists.bolts[0].unitWeight, 0.052);
  // The weight of a set is bolt plus nut plus washer, here 0.0751 for one М12 set.
  EXPECT_NEAR(lists.bolts[0].setWeight, 0.052 + 0.0163 + 0.0068, 1e-12);
  // Length 65 finds no bolt in the sample base. The line is kept under a substitute name with zero
  // weight instead of being dropped.
  EXPECT_EQ(lists.bolts[4].unitWeight, 0);
  QStringList nuts, washers;
  for (const FastenerLine& l : lists.nuts) nuts << QString("%1=%2").arg(l.key).arg(l.count);
  for (const FastenerLine& l : lists.washers) washers << QString("%1=%2").arg(l.key).arg(l.count);
  // Set 2 has two nuts: its one bolt adds two nuts.
  EXPECT_EQ(nuts, (QStringList{"Гайка М12-6Н.5 ГОСТ 5915-70==5915-70==5=2", "Гайка М16-6Н.5 ГОСТ 5915-70==5915-70==5=16"}));
  // The unmatched bolt still brings its nut and washer, so the М16 washers are 6 + 2 + 4 + 1 + 1 +
  // 1 = 15.
  EXPECT_EQ(washers, (QStringList{"Шайба 13 ГОСТ 11371-78==11371-78=2", "Шайба 17 ГОСТ 11371-78==11371-78=15"}));
}

// Shortening cuts the standard, closes the spaces around the dash and drops a trailing steel
// grade. The number of "Шайба 17" must survive, although it also follows the last space.
TEST(Fasteners, NamesAreShortenedAsTheTableShowsThem) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Болт М16-6gx60.58 ГОСТ 7798-70", "Болт М16-6gx60.58"},
      {"Болт М16 - 6gx60", "Болт М16-6gx60"},
      {"Болт высокопрочный М20x80 40Х", "Болт высокопрочный М20x80"},
      {"Шайба 17", "Шайба 17"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortFastenerName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Fasteners, Bolts1LinesForTheAddOn) {
  reports_testing::SampleHostBase host;
  BoltSetLookup lookup(host.base.get(), [](const QString&) {});
  // As the add-on writes "_bolts.txt": handle, mark, "bolt", kind, package, -, diameter, set, -,
  // length, class, standard, -, count x, count y, note.
  const QStringList in{"1A==К1==bolt==0==40====16==1====60==5.8==7798-70====2==3==",
                       "1B==К2==bolt==0==40.3====16==1====60==5.8==7798-70====1==2==",
                       "1C==С1==bolt==0==16====12==1====40==5.8==7798-70====1==2==", "  "};
  // Rows of different marks merge: 2*3 of К1 and 1*2 of К2 give 8, with 40.3 rounded to 40. The
  // blank input line yields nothing. Washers are named here by the bolt diameter (12, 16), not by
  // the 13 and 17 of the statement.
  EXPECT_EQ(buildBolts1Lines(in, lookup, 2),
            (QStringList{"Болт М12-6gx40.58==16==40==2==0.10==7798-70==5.8==",
                         "Болт М16-6gx60.58==40==60==8==1.07==7798-70==5.8==",
                         "Гайка М12-6Н.5======2==0.03==5915-70==", "Гайка М16-6Н.5======8==0.27==5915-70==",
                         "Шайба 12======2==0.01==11371-78==", "Шайба 16======8==0.09==11371-78=="}));
}

TEST(Fasteners, SettingsReachTheAddOnAsNumbersAndEscapedStrings) {
  EXPECT_EQ(readIni2Command(2.8, 2, "C:\\Windows\\fonts\\arial.ttf", "-"),
            "(ReadIni2 (list 2.8 2 \"C:\\\\Windows\\\\fonts\\\\arial.ttf\" \"-\"))");
  // The quote inside the argument must be escaped, or the string would end after "a" and the rest
  // would be read as a separate expression.
  EXPECT_EQ(readIni2Command(3.5, 2.5, "a\") (command \"_erase", "x"),
            "(ReadIni2 (list 3.5 2.5 \"a\\\") (command \\\"_erase\" \"x\"))");
  EXPECT_EQ(weldStatementCommand(2.8, 2), "_vws 2.8 2 \"VOREKTS_WELD\"");
}

TEST(Fasteners, DrawnTable) {
  reports_testing::SampleHostBase host;
  BoltSetLookup lookup(host.base.get(), [](const QString&) {});
  const FastenerLists lists = CollectFasteners({bolt(16, 60, 40, 2, 3), bolt(16, 65, 40, 1, 1)}, lookup);
  auto& ui = platform::ui::ScriptedUi::install();
  (void)ui;
  reports_testing::CadFixture f;
  reports_testing::drawTable(f, kCodeVmm, kVmmWidths, 7, [&](MyAcadDraw& d) { drawFasteners(d, lists); });
  const QStringList rows = reports_testing::rowsOn(f, "ZS_VMM");
  // Five rows are the title, two bolts, one nut and one washer. The assertion stops the test
  // before rows[0] could index an empty list.
  ASSERT_GE(rows.size(), 5) << rows.join("\n").toStdString();
  EXPECT_EQ(rows[0], "Ведомость монтажных метизов (постоянных)");
  // The weight column is for all six bolts together, not for one.
  EXPECT_TRUE(rows.contains("Болт М16-6gx60.58|40|60|6|0.80|7798-70|5.8")) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows.contains("Неопр. болт М16|40|65|1|0.00|7798-70|5.8")) << rows.join("\n").toStdString();
  // Six known bolts and one unmatched bolt make seven nuts, and likewise seven washers.
  EXPECT_TRUE(rows.contains("Гайка М16-6Н.5|7|0.24|5915-70")) << rows.join("\n").toStdString();
  EXPECT_TRUE(rows.contains("Шайба 17|7|0.08|11371-78")) << rows.join("\n").toStdString();
}

}  // namespace
