// The category check of part Q and the new-name check.
#include "zelmo/saving/save_checks.h"

#include "platform/db/db.h"

#include <gtest/gtest.h>

namespace zelmo::saving {
namespace {

using rulebase::RuleBase;

language::TokenRows signatureOf(const char* q) {
  language::TokenRows rows = language::formating::splitPart(QString::fromUtf8(q), "Q", false);
  rulebase::categories::cleanQSignature(rows);
  return rows;
}

RuleBase baseWithCategories() {
  RuleBase base;
  base.categoryTable = {{"Alpha", signatureOf("p1 i1 fA"), "OK", {"One", "Two"}},
                        {"Solo", signatureOf("p1 i1 fA"), "OK", {"Only"}},
                        {"Bare", {}, "OK", {}}};
  base.ruleTable.append(rulebase::RuleRecord());
  base.ruleTable[0].jointId = "One";
  base.ruleTable[0].subtypename = "Alpha";
  return base;
}

TEST(CheckCategoryQ, ComparesCleanedSignaturesAndGivesTheStoredSpelling) {
  struct Case {
    const char* category;
    const char* q;
    bool fits;
    const char* comesBack;
  } cases[] = {
      {"alpha", "p7 i3 fA", true, "Alpha"},
      {"Alpha", "p1 rNote i1 fA", true, "Alpha"},  // a comment does not count
      {"Alpha", "p1 d1 fA", false, "Alpha"},
      {"Alpha", "p1 i1 fA p2 i2 fA", false, "Alpha"},
      {"Solo", "p1 d1 d2 fB", true, "Solo"},  // the only rule of its category sets the signature
      {"Bare", "p1 i1 fA", false, "Bare"},
  };
  for (const Case& c : cases) {
    RuleBase base = baseWithCategories();
    QString category = QString::fromUtf8(c.category);
    const bool fits = checkCategoryQ(base, [](const QString&, const QString&) { FAIL(); }, category, c.q);
    EXPECT_EQ(fits, c.fits) << c.category << " " << c.q;
    EXPECT_EQ(category, QString::fromUtf8(c.comesBack));
  }
}

TEST(CheckCategoryQ, ANewCategoryIsWrittenAndAcceptsItsFirstRule) {
  RuleBase base = baseWithCategories();
  QStringList written;
  const CategoryWriter write = [&](const QString& name, const QString& description) { written << name << description; };
  QString category = "Fresh";
  EXPECT_TRUE(checkCategoryQ(base, write, category, "p1 i1 rNote fA"));
  EXPECT_EQ(written, QStringList({"Fresh", "nothing"}));
  ASSERT_EQ(base.categoryTable.last().subtypename, "Fresh");
  EXPECT_EQ(base.categoryTable.last().qSignature, signatureOf("p1 i1 fA"));
  EXPECT_TRUE(checkCategoryQ(base, write, category, "p2 i2 fA"));
  EXPECT_FALSE(checkCategoryQ(base, write, category, "p2 d2 fA"));
}

TEST(CheckCategoryQ, AFailedCategoryWriteLeavesTheRuleBaseAlone) {
  RuleBase base = baseWithCategories();
  QString category = "Fresh";
  const CategoryWriter refuse = [](const QString&, const QString&) { throw platform::db::DbError("locked"); };
  EXPECT_THROW(checkCategoryQ(base, refuse, category, "p1 i1 fA"), platform::db::DbError);
  EXPECT_EQ(base.categoryTable.size(), 3);
}

TEST(CheckNewName, RefusesNamesThatWouldCollide) {
  RuleBase base = baseWithCategories();
  base.ruleTable.append(rulebase::RuleRecord());
  base.ruleTable.last().jointId = QString::fromUtf8("Knoten_Tr\u00E4ger");
  const QStringList open = {"OpenRule"};
  struct Case {
    QString name;
    NameProblem problem;
  } cases[] = {
      {"Fresh", NameProblem::None},
      {QString(32, u'a'), NameProblem::None},
      {QString(33, u'a'), NameProblem::TooLong},
      {"", NameProblem::Empty},
      {"  ", NameProblem::Empty},
      {"two words", NameProblem::HasBlanks},
      {"UntitledBeam", NameProblem::Unnamed},
      {"ONE", NameProblem::Existing},
      {"openrule", NameProblem::Opened},
      {QString::fromUtf8("\u0301\u0301"), NameProblem::BeginsWithMark},
      {QString::fromUtf8("Knoten_Tra\u0308ger"), NameProblem::LooksAlike},
      {QString::fromUtf8("On\u20DDe"), NameProblem::LooksAlike},
      {QString::fromUtf8("Knoten_Trager"), NameProblem::None},
      {QString::fromUtf8("\u0423\u0437\u0435\u043B"), NameProblem::None},
  };
  for (const Case& c : cases) EXPECT_EQ(checkNewName(base, c.name, open), c.problem) << c.name.toStdString();
  EXPECT_EQ(messageOf(NameProblem::Existing), 5);
  EXPECT_EQ(messageOf(NameProblem::Opened), 6);
  EXPECT_EQ(describe(NameProblem::LooksAlike, base, QString::fromUtf8("Knoten_Tra\u0308ger")),
            QString::fromUtf8("The rule name looks like \"Knoten_Tr\u00E4ger\", a rule the rule base has."));
  EXPECT_EQ(describe(NameProblem::BeginsWithMark, base, QString::fromUtf8("\u20DD")), "A rule name may not begin with a combining mark (U+20DD).");
}

TEST(NewCategoryName, RefusesALeadingMarkAndLookAlikesOfCategories) {
  RuleBase base = baseWithCategories();
  base.categoryTable.append({QString::fromUtf8("Tr\u00E4ger"), {}, "OK", {}});
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"\u0301\u0301", "A category name may not begin with a combining mark (U+0301)."},
      {"Tra\u0308ger", "The category name looks like \"Tr\u00E4ger\", a category the rule base has."},
      {"Al\u0336pha", "The category name looks like \"Alpha\", a category the rule base has."},
      {"tr\u00E4ger", ""},  // the category itself
      {"", ""},
      {"Trager", ""},
      {"\u0411\u0430\u043B\u043A\u0438", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(newCategoryNameProblem(base, QString::fromUtf8(c.name)), QString::fromUtf8(c.problem)) << c.name;
}

TEST(RegisterRule, ANewNameKeepsTheOldRulesDescriptionsAndCountsOnlyTheCheckedParts) {
  RuleBase base = baseWithCategories();
  base.ruleTable[0].jointName = "short";
  base.ruleTable[0].dependsOn = {"Leaf", "Twig"};  // expanded since the load
  rulebase::CompleteRuleRecord listed;
  listed.jointId = "One";
  listed.dependsOn = {"Leaf"};
  listed.usedBy = {"Top"};
  base.emptyRuleList.append(listed);
  NewRuleEntry entry;
  entry.id = "Copy";
  entry.oldId = "one";
  entry.category = "Alpha";
  entry.parts[rulebase::P] = "i1\r\nfA";
  entry.parts[rulebase::Q] = "p1 i1 fA";
  entry.parts[rulebase::Convert] = "i2";
  registerRule(base, entry);
  const rulebase::RuleRecord& rule = base.ruleTable.last();
  EXPECT_EQ(rule.jointId, "Copy");
  EXPECT_TRUE(rule.has[rulebase::P] && rule.has[rulebase::Q]);
  EXPECT_FALSE(rule.has[rulebase::Convert]);
  EXPECT_EQ(rule.pText, "i1  fA");
  EXPECT_EQ(rule.jointName, "short");
  // The rule table entry from the rule table, the list entry from the old name's list entry.
  EXPECT_EQ(rule.dependsOn, QStringList({"Leaf", "Twig"}));
  EXPECT_EQ(base.completeRuleList.last().dependsOn, QStringList{"Leaf"});
  EXPECT_EQ(base.completeRuleList.last().usedBy, QStringList{"Top"});
  EXPECT_TRUE(base.categoryTable[0].rules.contains("Copy"));

  rulebase::SubRuleRecord sub;
  sub.jointId = "Leaf";
  sub.usedBy = {"One"};
  base.subRuleList.append(sub);
  base.ruleTable.append(rulebase::RuleRecord());
  base.ruleTable.last().jointId = "Leaf";
  base.ruleTable.last().usedBy = {"One", "Copy"};
  registerRule(base, {"Stem", "Leaf", "Alpha", false, {"i1"}});
  EXPECT_EQ(base.subRuleList.last().usedBy, QStringList{"One"});
  EXPECT_EQ(base.ruleTable.last().usedBy, QStringList({"One", "Copy"}));
}

}  // namespace
}  // namespace zelmo::saving
