// The bolt-set lookup over a small host base: sets with their nuts and washers, bolts, the
// cache, the messages, and tables that do not open.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "tarsel/model/bolt_sets.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tarsel;

const char* kBaseSql = R"sql(
CREATE TABLE "SetOfBolts" ("standard" VARCHAR(40), "set" VARCHAR(40), "material" VARCHAR(40), "diameter" INTEGER,
  "din1" VARCHAR(40), "material1" VARCHAR(40), "din2" VARCHAR(40), "material2" VARCHAR(40),
  "din3" VARCHAR(40), "material3" VARCHAR(40), "din4" VARCHAR(40), "material4" VARCHAR(40));
CREATE TABLE "SetBolts" ("standard" VARCHAR(40), "material" VARCHAR(40), "diameter" INTEGER, "length" INTEGER,
  "Teilbenennung" VARCHAR(100), "Stueckgewicht (kg)" DOUBLE);
CREATE TABLE "SetNutsBolts" ("standard" VARCHAR(40), "material" VARCHAR(40), "diameter" INTEGER,
  "Teilbenennung" VARCHAR(100), "Stueckgewicht (kg)" DOUBLE, "Anzahl Ecken" INTEGER);
INSERT INTO SetOfBolts VALUES ('7798-70', '1', '5.8', 16, '5915-70', '5', '11371-78', '-', NULL, NULL, NULL, NULL);
INSERT INTO SetOfBolts VALUES ('7798-70', '2', '5.8', 16, '5915-70', '5', '5915-70', '5', '11371-78', '-', 'XX', '-');
INSERT INTO SetOfBolts VALUES ('22353-77', 'ВП', '40Х', 20, '22354-77', '40Х', '22355-77', '40Х', '22355-77', '40Х', NULL, NULL);
INSERT INTO SetBolts VALUES ('7798-70', '5.8', 16, 60, 'Болт М16-6gx60.58 ГОСТ 7798-70', 0.1339);
INSERT INTO SetBolts VALUES ('22353-77', '40Х', 20, 80, 'Болт М20x80.40Х ГОСТ 22353-77', 0.2875);
INSERT INTO SetNutsBolts VALUES ('5915-70', '5', 16, 'Гайка М16-6Н.5 ГОСТ 5915-70', 0.034, 6);
INSERT INTO SetNutsBolts VALUES ('11371-78', '-', 16, 'Шайба 17', 0.0114, 0);
INSERT INTO SetNutsBolts VALUES ('22354-77', '40х', 20, 'Гайка М20.40Х ГОСТ 22354-77', 0.0835, 6);
INSERT INTO SetNutsBolts VALUES ('22355-77', '40Х', 20, 'Шайба 20.40Х ГОСТ 22355-77', 0.0313, 0);
)sql";

struct HostBase {
  HostBase(const char* sql = kBaseSql) {
    platform::db::Connection::create(dir / "MirelBase.mdb").executeScript(QString::fromUtf8(sql));
    base = std::make_unique<platform::db::Connection>(QString::fromStdString((dir / "MirelBase.mdb").string()));
  }
  testing_support::TempDir dir;
  std::unique_ptr<platform::db::Connection> base;
};

TBoltsInfo request(const char* standard, const char* set, const char* cls, int diameter, int length, int nx, int ny,
                   const char* note = "") {
  TBoltsInfo b;
  b.standard = QString::fromUtf8(standard);
  b.setName = QString::fromUtf8(set);
  b.strengthClass = QString::fromUtf8(cls);
  b.diameter = diameter;
  b.length = length;
  b.countX = nx;
  b.countY = ny;
  b.note = QString::fromUtf8(note);
  return b;
}

struct BoltSetCase {
  const char* what;
  TBoltsInfo in;
  int result, nuts, washers;
  double setWeight;
  const char* firstWasher;
  int messages;
};

TEST(BoltSetLookup, RequestsResolveToSetsOfBoltsNutsAndWashers) {
  HostBase host;
  const BoltSetCase cases[] = {
      {"one nut, one washer; the 11371-78 washer names its standard",
       request("7798-70", "1", "5.8", 16, 60, 2, 3), kBoltFound, 1, 1, 0.1339 + 0.034 + 0.0114, "Шайба 17 ГОСТ 11371-78", 0},
      {"two nuts and a washer; an unknown component is skipped",
       request("7798-70", "2", "5.8", 16, 60, 1, 1), kBoltFound, 2, 1, 0.1339 + 2 * 0.034 + 0.0114, "Шайба 17 ГОСТ 11371-78", 0},
      {"letter case ignored (Cyrillic too), two washers of another standard",
       request("22353-77", "вп", "40х", 20, 80, 1, 4), kBoltFound, 1, 2, 0.2875 + 0.0835 + 2 * 0.0313,
       "Шайба 20.40Х ГОСТ 22355-77", 0},
      {"no such set: the bolt is still found", request("7798-70", "9", "5.8", 16, 60, 1, 1), kBoltSetMissing, 0, 0,
       0.1339, "", 1},
      {"no such bolt", request("7798-70", "1", "5.8", 16, 65, 1, 1), kBoltMissing, 1, 1, 0, "Шайба 17 ГОСТ 11371-78", 1},
  };
  for (const BoltSetCase& c : cases) {
    QStringList shown;
    BoltSetLookup lookup(host.base.get(), [&](const QString& t) { shown << t; });
    TBoltsInfo info = c.in;
    EXPECT_EQ(lookup.GetBoltSetInfoFor(info, true), c.result) << c.what;
    EXPECT_EQ(info.nutCount, c.nuts) << c.what;
    EXPECT_EQ(info.washerCount, c.washers) << c.what;
    EXPECT_NEAR(info.setWeight, c.setWeight, 1e-9) << c.what;
    EXPECT_EQ(info.washers[0].designation, QString::fromUtf8(c.firstWasher)) << c.what;
    EXPECT_EQ(info.count, qint64(c.in.countX) * c.in.countY) << c.what;
    EXPECT_EQ(shown.size(), c.messages) << c.what << " " << shown.join(" | ").toStdString();
  }
}

TEST(BoltSetLookup, MessagesNameWhatIsMissing) {
  HostBase host;
  QStringList shown;
  BoltSetLookup lookup(host.base.get(), [&](const QString& t) { shown << t; });
  TBoltsInfo info = request("7798-70", "9", "5.8", 16, 70, 1, 1);
  EXPECT_EQ(lookup.GetBoltSetInfoFor(info, true), kBoltMissing);
  EXPECT_EQ(shown, (QStringList{"Не найден комплект 7798-70 9 5.8 16", "Не найден болт 7798-70 5.8 16 70"}));
  shown.clear();
  info = request("7798-70", "9", "5.8", 16, 70, 1, 1);
  lookup.GetBoltSetInfoFor(info, false);
  EXPECT_TRUE(shown.isEmpty());
}

TEST(BoltSetLookup, CachedRequestsKeepTheirOwnCountPackageAndNote) {
  HostBase host;
  BoltSetLookup lookup(host.base.get(), [](const QString&) {});
  TBoltsInfo first = request("7798-70", "1", "5.8", 16, 60, 2, 3);
  first.packageThickness = 40;
  EXPECT_EQ(lookup.GetBoltSetInfoFor(first, false), kBoltFound);
  TBoltsInfo second = request("7798-70", "1", "5.8", 16, 60, 5, 7);
  second.packageThickness = 20;
  EXPECT_EQ(lookup.GetBoltSetInfoFor(second, false), kBoltFromCache);
  EXPECT_EQ(second.count, 35);
  EXPECT_EQ(second.packageThickness, 20);
  EXPECT_EQ(second.boltDesignation, first.boltDesignation);
  EXPECT_DOUBLE_EQ(second.setWeight, first.setWeight);
  // A bolt that was not found is looked up (and reported) again.
  TBoltsInfo missing = request("7798-70", "1", "5.8", 16, 65, 1, 1);
  EXPECT_EQ(lookup.GetBoltSetInfoFor(missing, false), kBoltMissing);
  EXPECT_EQ(lookup.GetBoltSetInfoFor(missing, false), kBoltMissing);
  // Far more distinct bolts than any fixed cache would hold.
  for (int i = 0; i < 300; ++i) {
    TBoltsInfo b = request("7798-70", "1", "5.8", 16, 60, 1, 1, QString::number(i).toUtf8().constData());
    EXPECT_EQ(lookup.GetBoltSetInfoFor(b, false), kBoltFound);
  }
  EXPECT_EQ(lookup.cachedCount(), 301);
}

TEST(BoltSetLookup, DescriptionLinesOfTheAddOn) {
  HostBase host;
  QStringList shown;
  BoltSetLookup lookup(host.base.get(), [&](const QString& t) { shown << t; });
  // handle, mark, "bolt", kind, package, -, diameter, set, -, length, class, standard, -, nx, ny, note
  const QString line = "1A==К1==bolt==1==40.4====16.0==1====60.7==5.8==7798-70====2==3==монтаж";
  TBoltsInfo info;
  EXPECT_EQ(lookup.GetBoltSetInfo("x==" + line, "src", info), kBoltFound);
  EXPECT_EQ(info.kindMark, "см");
  EXPECT_DOUBLE_EQ(info.packageThickness, 40.4);
  EXPECT_EQ(info.diameter, 16);
  EXPECT_EQ(info.length, 60);
  EXPECT_EQ(info.count, 6);
  EXPECT_EQ(info.note, "монтаж");
  EXPECT_EQ(info.sourceText, "src");
  // The description road leaves the 11371-78 washer as the catalogue names it.
  EXPECT_EQ(info.washers[0].designation, "Шайба 17");
  TBoltsInfo again;
  EXPECT_EQ(lookup.GetBoltSetInfo("x==" + line, {}, again), kBoltFromCache);
  // "x" in front: no messages even when nothing is found; without it they are shown.
  TBoltsInfo none;
  EXPECT_EQ(lookup.GetBoltSetInfo("x==1A==К1==bolt==0==10====99==7====10==8.8==1==1==1==", {}, none), kBoltMissing);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(lookup.GetBoltSetInfo("y==1A==К1==bolt==0==10====99==7====10==8.8==1==1==1==", {}, none), kBoltMissing);
  EXPECT_EQ(shown.size(), 2);
}

TEST(BoltSetLookup, NutOrWasherByCorners) {
  HostBase host;
  BoltSetLookup lookup(host.base.get());
  double weight = 0;
  QString name;
  EXPECT_EQ(lookup.GetNutWasher("5915-70", "5", 16, weight, name), kNut);
  EXPECT_EQ(name, "Гайка М16-6Н.5 ГОСТ 5915-70");
  EXPECT_EQ(lookup.GetNutWasher("11371-78", "-", 16, weight, name), kWasher);
  EXPECT_DOUBLE_EQ(weight, 0.0114);
  EXPECT_EQ(lookup.GetNutWasher("11371-78", "-", 20, weight, name), kNotNutOrWasher);
}

TEST(BoltSetLookup, TablesThatDoNotOpenAreReportedOnce) {
  HostBase host("CREATE TABLE \"SetNutsBolts\" (\"standard\" TEXT);");
  QStringList shown;
  BoltSetLookup lookup(host.base.get(), [&](const QString& t) { shown << t; });
  for (int i = 0; i < 3; ++i) {
    TBoltsInfo info = request("7798-70", "1", "5.8", 16, 60, 1, 1);
    EXPECT_EQ(lookup.GetBoltSetInfoFor(info, false), kBoltMissing);
  }
  EXPECT_EQ(shown, QStringList{"Error open SetOfBolts"});
  HostBase setsOnly(
      "CREATE TABLE \"SetOfBolts\" (\"standard\", \"set\", \"material\", \"diameter\", \"din1\", \"material1\", "
      "\"din2\", \"material2\", \"din3\", \"material3\", \"din4\", \"material4\");");
  BoltSetLookup noBolts(setsOnly.base.get(), [&](const QString& t) { shown << t; });
  TBoltsInfo info = request("7798-70", "1", "5.8", 16, 60, 1, 1);
  EXPECT_EQ(noBolts.GetBoltSetInfoFor(info, false), kBoltTableFailed);
  EXPECT_EQ(shown.last(), "Error open SetBolts");
  BoltSetLookup noBase(nullptr, [&](const QString& t) { shown << t; });
  EXPECT_EQ(noBase.GetBoltSetInfoFor(info, false), kBoltMissing);
}

}  // namespace
