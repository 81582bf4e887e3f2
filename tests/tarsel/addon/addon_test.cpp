// The add-on's commands on a small fixture drawing: the own tables and files they leave before
// the send returns, setprop with hostile values, and settings handed over through Lisp.
#include "tarsel/reports/fasteners.h"
#include "tests/tarsel/addon/addon_fixture.h"

#include "common/cp1251.h"
#include "platform/cad/command_quoting.h"
#include "platform/db/db.h"

#include <QFile>
#include <gtest/gtest.h>

using addon_testing::AddonFixture;
using platform::cad::quoteCommandInput;

using addon_testing::rows;

TEST(AddonAimdb, WritesMarksPartsObjectsInfoAndBolts) {
  AddonFixture f;
  const QString db = f.paths.ownDatabase;
  f.send("_aimdb\r");
  const QString c1 = f.columns[0];
  EXPECT_EQ(rows(db, "SELECT sortt, mp, ismp, typ, qty, qtyparts, PROFCLASS, PROFILE, zsprofclass, ZSPROFNAME, LENGTH, WIDTH, "
                     "THICK, BE_PL, HANDLER, MHANDLE, mprefix_mpn, SPN, WEIGHT, weight_s, mname FROM allm ORDER BY sortt"),
            (QStringList{
                "1|1|1|Beam|1|1|I26020Б|26Б1|I26020Б|I26B1|6000|0|0|beam|" + f.beam + "|" + f.beam + "|Б1|1|168|168.00|Б1",
                "2|1|1|Column|2|4|I26020К|25К1|I26020К|I25K1|3000|0|0|beam|" + c1 + "|" + c1 + "|К1|1|187.8|187.80|К1",
                "3|1|0|Stiffener||4|_19903|_400x20|PL19903-74|PL20|350|400|20|plate|" + QString::number(c1.toInt(nullptr, 16) + 1, 16).toUpper() + "|" + c1 + "|К1|2|21.98|21.98|К1",
                "4|1|0|Stiffener||4|_19903|_200x10|PL19903-74|PL10|100|200|10|plate|" + QString::number(c1.toInt(nullptr, 16) + 2, 16).toUpper() + "|" + c1 + "|К1|3|1.57|1.57|К1",
                "5|1|0|Stiffener||4|_19903|_200x10|PL19903-74|PL10|100|200|10|plate|" + QString::number(c1.toInt(nullptr, 16) + 3, 16).toUpper() + "|" + c1 + "|К1|3|1.57|1.57|К1",
            }));
  // all_1: every object, each assembly in one run beginning with its main part, welds inside.
  const QStringList all1 = rows(db, "SELECT key, sph, mph, prefmpn, prefspn, objtype, wkat, wlen FROM all_1 ORDER BY key");
  ASSERT_EQ(all1.size(), 13);
  EXPECT_EQ(all1[0], "0000001|" + f.beam + "|" + f.beam + "|Б1|Б1|1||");
  EXPECT_TRUE(all1[1].startsWith("0000002|" + c1 + "|" + c1 + "|К1|К1|1"));
  EXPECT_TRUE(all1[5].endsWith("|К1|К1|20015|8|400"));
  EXPECT_TRUE(all1[7].startsWith("0000008|" + f.columns[1] + "|" + f.columns[1] + "|"));
  EXPECT_EQ(rows(db, "SELECT spnbad, mtypqty, mqty FROM info"), QStringList{"0|2|3"});
  EXPECT_EQ(rows(db, "SELECT handler, paket, bb_xx, bb_yy, diam, komplekt, length, prochn, gost, note FROM bolts"),
            QStringList{f.bolt + "|40|2|3|16|1|60|5.8|7798-70|болт"});

  // A second read replaces everything.
  f.send("_aimdb\r");
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM allm"), QStringList{"5"});
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM info"), QStringList{"1"});
}

// Without the host profile catalogue a read could not be completed: nothing is written.
TEST(AddonAimdb, WritesNothingWithoutTheProfileCatalogue) {
  AddonFixture f(false);
  f.send("_aimdb\r");
  EXPECT_TRUE(f.history.last().startsWith("The host profile catalogue is unknown")) << f.history.last().toStdString();
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT COUNT(*) FROM info"), QStringList{"0"});
}

TEST(AddonAimdb, PartsWithoutNumbersAskForRenumbering) {
  AddonFixture f;
  cadhost::SteelObject loose;
  loose.kind = "beam";
  loose.mhandle = f.columns[0];
  loose.mpn = "1";  // no part number
  f.add(loose);
  f.send("aimdb\r");
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT spnbad FROM info"), QStringList{"1"});
}

TEST(AddonSetprop, ValuesComeBackInTheNextReadWhateverTheyHold) {
  AddonFixture f;
  const QString handles = f.columns.join(':');
  const QString hostile = "x\" (command \"_erase\" \"_all\" \"\") \"; см. узел 5";
  const size_t before = f.doc->drawing->entities().size();
  f.doc->drawing->modified = false;  // as saved
  f.send("_setprop " + handles + " \"annot\" " + quoteCommandInput("К 1 (нов.)") + "\r");
  f.send("_setprop " + handles + " \"note\" " + quoteCommandInput(hostile) + "\r");
  f.send("_setprop " + handles + " \"mnq\" (" + quoteCommandInput("1.5") + " " + quoteCommandInput("-2") + " " +
         quoteCommandInput("Конструктивно") + ")\r");
  f.send("_setprop " + handles + " \"cover\" " + quoteCommandInput("П_03") + "\r");
  f.send("_setprop " + handles + " \"profmat\" " + quoteCommandInput("[I26020Б#@§@#30Б1]") + " " + quoteCommandInput("С345") + " " +
         quoteCommandInput("Dvutavr") + "\r");
  EXPECT_EQ(f.doc->drawing->entities().size(), before);  // nothing erased, nothing ran
  EXPECT_TRUE(f.doc->drawing->modified);                 // closing the drawing asks to save the edits
  EXPECT_TRUE(f.line.quiescent());
  f.send("_aimdb\r");
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT mname, NOTE, USILM, USILN, USILQ, COVER, PROFCLASS, ZSPROFNAME, MATER FROM allm WHERE ismp = '1' AND typ = 'Column'"),
            QStringList{"К 1 (нов.)|" + hostile + "|1.5|-2|Конструктивно|П_03|I26020Б|I30B1|С345"});
}

TEST(AddonSetprop, RefusesUnknownPropertiesAndReportsUnknownHandles) {
  AddonFixture f;
  f.send("_setprop " + f.columns[0] + " \"colour\" " + quoteCommandInput("red") + " _aimdb\r");
  EXPECT_TRUE(f.history.join('\n').contains("Unknown property"));
  EXPECT_TRUE(rows(f.paths.ownDatabase, "SELECT * FROM info").isEmpty());  // the rest of the send did not run
  f.send("_setprop FFFFF:" + f.columns[0] + " \"note\" " + quoteCommandInput("a") + "\r");
  EXPECT_TRUE(f.history.join('\n').contains("Not a host object: FFFFF"));
  EXPECT_EQ(cadhost::readSteel(*f.doc->drawing->find(f.columns[0])).note, "a");
}

TEST(AddonLabels, ListEveryLabelOrCountMarks) {
  AddonFixture f;
  f.send("GetLabels 1\r");
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT name FROM dwgmarks"), (QStringList{"К1", "к1", "Б1", "12"}));
  f.send("GetLabels 2\r");
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT name FROM dwgmarks"), (QStringList{"Б1", "2xК1"}));
}

TEST(AddonFiles, BoltsFileIsWindows1251WithCrLf) {
  AddonFixture f;
  f.send("(AllBoltsProps nil)\r");
  QFile file(f.paths.exeFolder + "_bolts.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray expected = f.bolt.toLatin1() + "====bolt==0==40====16==1====60==5.8==7798-70====2==3==\xE1\xEE\xEB\xF2\r\n";
  EXPECT_EQ(file.readAll(), expected);
}

TEST(AddonFiles, FastenersAndWeldStatementsUseTheHandedOverSettings) {
  AddonFixture f;
  common::cp1251::writeLines((f.paths.exeFolder + "_bolts1.txt").toStdString(),
                             {"Болт М16-6gx60.58==40==60==6==0.80==7798-70==5.8==", "Гайка М16-6Н.5==========5915-70=="});
  f.send("(ReadIni2 (list 5 3.5 \"C:\\\\Fonts\\\\arial.ttf\" \"0\"))\r");
  f.send("(VedMontMetiz)\r");
  double titleHeight = 0;
  int rowsDrawn = 0;
  for (const auto& e : f.doc->drawing->entities()) {
    if (e->layer != "ZS_VMM" || e->kind != platform::cad::EntityKind::Text) continue;
    if (e->text.startsWith("Ведомость")) titleHeight = e->height;
    if (e->text.startsWith("Болт") || e->text.startsWith("Гайка")) ++rowsDrawn;
  }
  EXPECT_EQ(titleHeight, 5);
  EXPECT_EQ(rowsDrawn, 2);

  f.send("_aimdb\r");
  f.send("_vws 3.5 2.5 \"VOREKTS_WELD\"\r");
  // The statement waits to be placed by its top-left corner, drawn at the sheet's top left.
  ASSERT_FALSE(f.line.quiescent());
  QStringList texts;
  const auto title = [&]() -> const platform::cad::Entity* {
    for (const auto& e : f.doc->drawing->entities())
      if (e->layer == "ZS_VWS" && e->text == "Ведомость сварных швов") return e.get();
    return nullptr;
  };
  ASSERT_TRUE(title());
  const platform::cad::Point before = title()->points[0];
  f.line.pick({10 + 100, f.doc->drawing->paper.height - 10 - 50, 0});
  EXPECT_TRUE(f.line.quiescent());
  EXPECT_DOUBLE_EQ(title()->points[0].x, before.x + 100);
  EXPECT_DOUBLE_EQ(title()->points[0].y, before.y - 50);
  for (const auto& e : f.doc->drawing->entities())
    if (e->layer == "ZS_VWS" && e->kind == platform::cad::EntityKind::Text) texts << e->text;
  EXPECT_TRUE(texts.contains("Ведомость сварных швов"));
  EXPECT_TRUE(texts.contains("0.80"));  // two welds of leg 6 (or 8), 400 mm each
  EXPECT_TRUE(platform::cad::findByName(f.doc->drawing->textStyles, "VOREKTS_WELD"));
}

TEST(AddonSpecPlace, LeavesThePickedPointInRect) {
  AddonFixture f;
  f.send("_SpecPlace\r");
  EXPECT_FALSE(f.line.quiescent());
  f.line.pick({100.4, 200.6, 0});
  EXPECT_TRUE(f.line.quiescent());
  EXPECT_EQ(rows(f.paths.ownDatabase, "SELECT xxx, yyy FROM rect"), QStringList{"100|201"});
}

// Tarsel rebuilds categs and then sends "_SaveCategs": the add-on reads the table as it is now
// and writes nothing.
TEST(AddonCategories, SaveCategsReadsTheRebuiltTableAndWritesNothing) {
  AddonFixture f;
  const QString db = f.paths.ownDatabase;
  {
    platform::db::Connection own(db);
    own.execute("DELETE FROM categs");
    own.execute("INSERT INTO categs (KEYY, CATEG, ROLE) VALUES ('-', '', ''), ('Beam', 'Балки', 'Балка'), "
                "('Column', 'Колонны', 'Колонна')");
  }
  const auto bytes = [&] {
    QFile file(db);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray before = bytes();
  f.send("_SaveCategs\r");
  EXPECT_TRUE(f.history.join('\n').contains("3 categories read")) << f.history.join('\n').toStdString();
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(rows(db, "SELECT KEYY, CATEG, ROLE FROM categs ORDER BY rowid"),
            (QStringList{"-||", "Beam|Балки|Балка", "Column|Колонны|Колонна"}));
}

// Settings reach the add-on as data: a font name holding quotes and parentheses is one string
// and runs nothing.
TEST(AddonFiles, SettingsWithQuotesAndParenthesesStayStrings) {
  AddonFixture f;
  common::cp1251::writeLines((f.paths.exeFolder + "_bolts1.txt").toStdString(), {"Болт М16==40==60==6==0.80==7798-70==5.8=="});
  f.history.clear();
  f.send(tarsel::reports::readIni2Command(2.8, 2, "x\") (VedMontMetiz) (\"\\y", "-") + "\r");
  for (const QString& line : f.history) EXPECT_FALSE(line.contains("rror")) << line.toStdString();
  for (const auto& e : f.doc->drawing->entities()) EXPECT_NE(e->layer, "ZS_VMM");
}
