// Loading a fixture rule database: classification, categories, the call graph, cycles and
// calls of rules that do not exist.
#include "zelmo/rulebase/rule_base_loader.h"

#include "platform/db/db.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace zelmo::rulebase {
namespace {

// Loads a rule base from small databases made for each test and checks what it then holds. SetUp
// runs SQL scripts into new files and records a connection string per database name; load() hands
// the loader a lookup over those strings and returns the filled rule base. Many tests share the
// same rows, so a changed row in SetUp shifts several expectations. Further rows or a missing
// database must be arranged before the loading starts.
QString readSample(const char* relative) {
  QFile f(QString::fromStdString((testing_support::sourceDir() / "samples/databases/Tavrina/Data" / relative).string()));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing ") + relative);
  return QString::fromUtf8(f.readAll());
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The schema has to run before the inserts. Lost names the category Gone, which RulesSubtypes
    // lacks; NewOnly has no row in Rules2nd; caserule differs from its index row in letter case;
    // Ping and Pong call each other.
    make("MirelRules", readSample("MirelRules.mdb/10-zelmo-schema.sql") + R"(
      INSERT INTO RulesSubtypes VALUES ('Alpha','-'), ('Beta','-'), ('Gamma','-');
      INSERT INTO Rules2nd VALUES
        ('Top','TOP','Alpha'), ('Mid','MID','Alpha'), ('Leaf','LEAF','Beta'),
        ('Ping','','Beta'), ('Pong','','Beta'), ('Lost','','Gone'), ('Blank','','Gamma'),
        ('CaseRule','','Gamma'), ('Odd','','Alpha');
      INSERT INTO RulesNew (JointID,JointName,Contents,Subtypename,Version,P,Q,OwnerText,BitmapKey,T) VALUES
        ('Top',' Top rule ','long',  'x', 2.5, ' sMid fMRVSUB1 sNowhere fMRVSUB1 smid fMRVSUB1 ', 'p1 i1 fA', 'Owner ', ' 12 ', 'sBeam'),
        ('Mid',NULL,NULL,'x', 3.5, 'sLeaf fMRVSUB1', NULL, NULL, NULL, NULL),
        ('Leaf',NULL,NULL,'x', NULL, 'i1 fAIDOUBLE', NULL, NULL, NULL, NULL),
        ('Ping',NULL,NULL,'x', NULL, 'sPong fMRVSUB1', NULL, NULL, NULL, NULL),
        ('Pong',NULL,NULL,'x', NULL, 'sPing fMRVSUB1', NULL, NULL, NULL, NULL),
        ('Lost',NULL,NULL,'x', NULL, 'sLeaf' || char(13) || char(10) || 'fMRVSUB1', 'p1 i1 fA', NULL, NULL, NULL),
        ('Blank',NULL,NULL,'x', NULL, '   ', 'p1 i1 fA', NULL, NULL, NULL),
        ('caserule',NULL,NULL,'x', NULL, NULL, 'p5 rNote i9 fA', NULL, NULL, NULL),
        ('Odd',NULL,NULL,'x', NULL, 'i1 fA', 'p1 d1 fA', NULL, NULL, NULL),
        ('NewOnly',NULL,NULL,'x', NULL, 'sLeaf fMRVSUB1', 'p2 i2 fB', NULL, NULL, NULL);
    )");
    make("MirelBase", readSample("MirelBase.mdb/50-zelmo-authors.sql"));
    make("MirelSettings", R"(CREATE TABLE Default_STR (Key text, Value text);
      INSERT INTO Default_STR VALUES ('odbc_ownerkey','NOBODY'), ('ODBC_OWNERTEXT','Nobody at all');)");
  }
  void make(const QString& name, const QString& script) {
    const auto file = dir_ / (name.toStdString() + ".mdb");
    platform::db::Connection::create(file).executeScript(script);
    // DBQ has to stay last in the string, because a later test takes everything after it as the
    // file path.
    strings_.insert(name, "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + QString::fromStdString(file.string()));
  }
  RuleBase load() {
    RuleBase base;
    RuleBaseLoader loader([this](const QString& n) { return strings_.value(n); }, base);
    loader.loadAll([this](int position, int count) { progress_.append({position, count}); });
    return base;
  }
  // The reference points into base.ruleTable, so base must outlive it. An unknown id throws
  // instead of indexing the table with a negative number.
  const RuleRecord& rule(const RuleBase& base, const char* id) {
    const int i = base.findRule(id);
    if (i < 0) throw std::runtime_error(std::string("no rule ") + id);
    return base.ruleTable[i];
  }

  testing_support::TempDir dir_;
  QHash<QString, QString> strings_;
  QList<std::pair<int, int>> progress_;
};

TEST_F(LoaderTest, ClassifiesAndFilesRulesUnderTheirCategories) {
  const RuleBase base = load();
  QStringList ids;
  for (const RuleRecord& r : base.ruleTable) ids.append(r.jointId + ":" + r.subtypename);
  // Rules2nd order by category, then the RulesNew-only rule.
  EXPECT_EQ(ids, (QStringList{"Top:Alpha", "Mid:Alpha", "Odd:Alpha", "Leaf:Beta", "Ping:Beta", "Pong:Beta",
                              "Blank:Gamma", "CaseRule:Gamma", "Lost:None", "NewOnly:Untitled"}));
  auto idsOf = [](const auto& list) {
    QStringList out;
    for (const auto& r : list) out.append(r.jointId);
    return out;
  };
  // P and Q together make a complete rule, P alone a sub rule, and no P an empty one. The P of
  // Blank is only blanks and counts as none.
  EXPECT_EQ(idsOf(base.completeRuleList), (QStringList{"Top", "Odd", "Lost", "NewOnly"}));
  EXPECT_EQ(idsOf(base.subRuleList), (QStringList{"Mid", "Leaf", "Ping", "Pong"}));
  EXPECT_EQ(idsOf(base.emptyRuleList), (QStringList{"Blank", "CaseRule"}));

  QStringList categories;
  for (const CategoryRecord& c : base.categoryTable) categories.append(c.subtypename + ":" + c.status + ":" + c.rules.join(','));
  // Alpha fails because Top has p1 i1 fA and Odd has p1 d1 fA, i against d. Gamma passes, as p1 i1
  // fA and p5 rNote i9 fA differ only in numbers and a comment. No Beta rule has a Q, so its
  // status stays empty.
  EXPECT_EQ(categories, (QStringList{"Alpha:ERROR:Top,Mid,Odd", "Beta::Leaf,Ping,Pong", "Gamma:OK:Blank,CaseRule",
                                     "None:OK:", "Untitled:OK:NewOnly"}));
}

TEST_F(LoaderTest, FillsTheFieldsOfARule) {
  const RuleBase base = load();
  const RuleRecord& top = rule(base, "Top");
  EXPECT_EQ(top.pText, QStringLiteral("sMid fMRVSUB1 sNowhere fMRVSUB1 smid fMRVSUB1"));
  EXPECT_EQ(top.jointName, QStringLiteral("Top rule"));
  EXPECT_EQ(top.jointName2nd, QStringLiteral("TOP"));
  EXPECT_EQ(top.ownerText, QStringLiteral("Owner "));
  EXPECT_EQ(top.version, 2);  // halves to even
  EXPECT_EQ(rule(base, "Mid").version, 4);
  EXPECT_EQ(top.bitmapKey, 12);
  EXPECT_TRUE(top.has[T]);
  EXPECT_FALSE(top.has[D]);
  // A RulesNew row matched ignoring case keeps the id of the index.
  EXPECT_EQ(rule(base, "CaseRule").has[Q], true);
}

TEST_F(LoaderTest, BuildsTheDirectGraphAndExpandsChainsAndCycles) {
  RuleBase base = load();
  // "Nowhere" is no rule and "mid" differs in case: both dropped.
  EXPECT_EQ(rule(base, "Top").dependsOn, QStringList{"Mid"});
  // Lost is absent although its P names Leaf, because CR LF puts two characters between the name
  // and the function.
  EXPECT_EQ(rule(base, "Leaf").usedBy, (QStringList{"Mid", "NewOnly"}));
  // A call broken by a line break is no call.
  EXPECT_TRUE(rule(base, "Lost").dependsOn.isEmpty());
  base.expandDependsOnClosure("top");
  EXPECT_EQ(rule(base, "Top").dependsOn, (QStringList{"Mid", "Leaf"}));
  base.expandUsedByClosure("Leaf");
  EXPECT_EQ(rule(base, "Leaf").usedBy, (QStringList{"Mid", "NewOnly", "Top"}));
  // Ping calls Pong and Pong calls Ping, so the walk has to stop once it has listed Ping itself.
  base.expandDependsOnClosure("Ping");
  EXPECT_EQ(rule(base, "Ping").dependsOn, (QStringList{"Pong", "Ping"}));
}

// The calls sbeam and sBeam count as one, filed under the rule's own spelling. Extra and EXTRA
// become one record, which gets its Q from the second row.
TEST_F(LoaderTest, RuleIdsCompareIgnoringCaseAsTheDatabaseDoes) {
  platform::db::Connection db(QString(strings_.value("MirelRules")).section("DBQ=", 1));
  db.executeScript(R"(INSERT INTO RulesNew (JointID,Subtypename,P,Q) VALUES
      ('Caller','x','sbeam fMRVSUB1 sBeam fMRVSUB1',NULL), ('Beam','x','i1 fA',NULL),
      ('Extra','x','i1 fA',NULL), ('EXTRA','x',NULL,'p1 i1 fA');)");
  const RuleBase base = load();
  EXPECT_EQ(rule(base, "Caller").dependsOn, QStringList{"Beam"});
  EXPECT_EQ(rule(base, "Beam").usedBy, QStringList{"Caller"});
  const auto extras = std::count_if(base.ruleTable.begin(), base.ruleTable.end(), [](const RuleRecord& r) {
    return r.jointId.compare(u"extra", Qt::CaseInsensitive) == 0;
  });
  EXPECT_EQ(extras, 1);
  EXPECT_TRUE(rule(base, "Extra").has[Q]);
}

// The settings give NOBODY as the owner key, and the owner expected is the first author. Progress
// positions start at 1, not 0.
TEST_F(LoaderTest, DefaultOwnerFallsBackToTheFirstAuthorAndProgressCounts) {
  const RuleBase base = load();
  EXPECT_EQ(base.defaultOwner.companyName, QStringLiteral("VALMORA"));
  EXPECT_EQ(base.authorList.size(), 3);
  ASSERT_FALSE(progress_.isEmpty());
  EXPECT_EQ(progress_.front(), std::make_pair(1, 10));
}

// For a removed name the lookup returns an empty string, and the step must throw on it rather than
// leave the categories empty.
TEST_F(LoaderTest, AMissingDatabaseFailsTheStep) {
  strings_.remove("MirelRules");
  RuleBase base;
  RuleBaseLoader loader([this](const QString& n) { return strings_.value(n); }, base);
  EXPECT_THROW(loader.loadCategories(), platform::db::DbError);
}

// One blank or tab may separate the s token from the function; two blanks break the pair. Names
// repeated in another letter case are listed once, in the first spelling, and an s without a name
// yields nothing.
TEST(FindCalledSubRules, ScansStringThenCallPairs) {
  EXPECT_EQ(findCalledSubRules("sA fMRVSUB1 sa fmrvsub1 sB FMRVSUB1 s fMRVSUB1"), (QStringList{"A", "B"}));
  EXPECT_EQ(findCalledSubRules("sA  fMRVSUB1"), QStringList{});
  EXPECT_EQ(findCalledSubRules("sBeam\tfMRVSUB1"), QStringList{"Beam"});
  EXPECT_EQ(findCalledSubRules("fMRVSUB1"), QStringList{});
}

}  // namespace
}  // namespace zelmo::rulebase
