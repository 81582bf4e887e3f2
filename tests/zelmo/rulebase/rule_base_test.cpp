// The model operations of the rule base: classification, Q signatures, closures.
#include "zelmo/rulebase/rule_base.h"

#include <gtest/gtest.h>

namespace zelmo::rulebase {
namespace {

using language::TokenRows;

// Exercises the rule base in memory, without a database. Q parts are split into token rows,
// cleaned of comments and compared by shape, and a category takes its status from merging such
// rows one rule after another. Rules are sorted into kinds by the parts they have, and their call
// lists are expanded from direct calls to indirect ones on tables that graph() builds.
TokenRows rowsOf(const char* q, bool keepComments = false) {
  return language::formating::splitPart(QString::fromUtf8(q), "Q", keepComments);
}

// Numbers after p, i and d do not count, but f and c tokens must match whole: i5 equals i7, while
// c3 differs from c4 and fA from fB. The letter's case counts too, as do surplus tokens and rows.
TEST(QSignature, SameWhereOnlyLettersOrWholeFunctionsAndClassesCount) {
  struct Case { const char* a; const char* b; bool same; };
  const Case cases[] = {
      {"p1 i5 c3 fA", "p2 i7 c3 fA", true},
      {"p1 i5 c3 fA", "p1 i5 c3 fB", false},
      {"p1 i5 c3 fA", "p1 i5 c4 fA", false},
      {"p1 i5", "p1 I5", false},
      {"p1 i5", "p1 d5", false},
      {"p1 i5 fA", "p1 i5 fA p2", false},
      {"p1 i5 i6 fA", "p1 i5 fA", false},
  };
  for (const Case& c : cases) {
    // Cleaning works in place, so both sides need copies of their own.
    TokenRows a = rowsOf(c.a), b = rowsOf(c.b);
    categories::cleanQSignature(a);
    categories::cleanQSignature(b);
    EXPECT_EQ(categories::sameQSignature(a, b), c.same) << c.a << " / " << c.b;
  }
  EXPECT_TRUE(categories::sameQSignature({}, {}));
}

TEST(QSignature, CleaningRemovesCommentsAndEmptyRows) {
  TokenRows rows = rowsOf("rOnly rComments", true);
  categories::cleanQSignature(rows);
  EXPECT_TRUE(rows.isEmpty());
  // RY goes as well as rX, so the comment letter counts in either case.
  rows = rowsOf("p1 rX i2 RY fA", true);
  categories::cleanQSignature(rows);
  EXPECT_EQ(rows, (TokenRows{{"p1"}, {"i2", "fA"}}));
}

TEST(QSignature, FirstMergeFixesTheSignatureAndAMismatchStaysAnError) {
  RuleBase base;
  base.categoryTable = {{"Cat", {}, {}, {}}, {"cat", {}, {}, {}}};
  TokenRows comments = rowsOf("rX");
  base.mergeQSignature(comments, "Cat");
  EXPECT_TRUE(base.categoryTable[0].qSignature.isEmpty());  // comments only: set again later
  TokenRows first = rowsOf("p1 i1 fA");
  base.mergeQSignature(first, "Cat");
  EXPECT_EQ(base.categoryTable[0].status, QStringLiteral("OK"));
  TokenRows other = rowsOf("p1 d1 fA");
  base.mergeQSignature(other, "Cat");
  EXPECT_EQ(base.categoryTable[0].status, QStringLiteral("ERROR"));
  // After the numbers are ignored this equals the first signature, yet the status stays ERROR: a
  // later match does not undo a mismatch.
  TokenRows same = rowsOf("p9 i9 fA");
  base.mergeQSignature(same, "Cat");
  EXPECT_EQ(base.categoryTable[0].status, QStringLiteral("ERROR"));
  EXPECT_EQ(base.categoryTable[1].status, QString());  // names compare exactly
}

TEST(RuleBase, ClassifiesByPartsAndNewCategoryNamesIgnoreCase) {
  RuleBase base;
  base.categoryTable = {{"BeamBeam", {}, {}, {}}, {kCategoryNone, {}, {}, {}}, {kCategoryUntitled, {}, {}, {}}};
  auto rule = [](const char* id, bool p, bool q, const char* cat) {
    RuleRecord r;
    r.jointId = id;
    r.subtypename = cat;
    r.has[P] = p;
    r.has[Q] = q;
    return r;
  };
  // E has a Q but no P, which makes it an empty rule with the letter N. Classifying also files the
  // ids under their categories in table order, S before E.
  base.ruleTable = {rule("C", true, true, "BeamBeam"), rule("S", true, false, "Untitled"),
                    rule("E", false, true, "Untitled")};
  base.classifyRules();
  ASSERT_EQ(base.completeRuleList.size(), 1);
  ASSERT_EQ(base.subRuleList.size(), 1);
  ASSERT_EQ(base.emptyRuleList.size(), 1);
  EXPECT_EQ(base.getRuleKindLetter("E"), QStringLiteral("N"));
  EXPECT_EQ(base.getRuleKindLetter("S"), QStringLiteral("S"));
  EXPECT_EQ(base.getRuleKindLetter("c"), QString());
  EXPECT_EQ(base.categoryTable[2].rules, (QStringList{"S", "E"}));
  EXPECT_FALSE(base.isNewCategoryName("untitled"));
  EXPECT_FALSE(base.isNewCategoryName("NONE"));
  EXPECT_FALSE(base.isNewCategoryName(""));
  EXPECT_TRUE(base.isNewCategoryName("Bracing"));
}

// Builds a table of rules that have only a P, so classifyRules() puts them in subRuleList.
RuleBase graph(std::initializer_list<std::pair<const char*, QStringList>> calls) {
  RuleBase base;
  for (const auto& [id, called] : calls) {
    RuleRecord r;
    r.jointId = id;
    r.has[P] = true;
    r.dependsOn = called;
    base.ruleTable.append(r);
  }
  // This needs a second pass, since a rule may call one that stands later in the table. Names
  // without a record are skipped.
  for (RuleRecord& caller : base.ruleTable)
    for (const QString& name : caller.dependsOn)
      if (const int t = base.findRule(name); t >= 0) base.ruleTable[t].usedBy.append(caller.jointId);
  base.classifyRules();
  return base;
}

TEST(Closure, ChainExpandsBreadthFirstBothWays) {
  RuleBase base = graph({{"A", {"B"}}, {"B", {"C"}}, {"C", {}}});
  base.expandDependsOnClosure("a");
  EXPECT_EQ(base.ruleTable[0].dependsOn, (QStringList{"B", "C"}));
  EXPECT_TRUE(base.ruleTable[0].dependsOnExpanded);
  // The expanded list must show in the kind list as well as in the table.
  EXPECT_EQ(base.subRuleList[0].dependsOn, (QStringList{"B", "C"}));
  base.expandUsedByClosure("C");
  EXPECT_EQ(base.ruleTable[2].usedBy, (QStringList{"B", "A"}));
}

// Two ids differ only in case here, and the exact spelling decides which record is expanded.
TEST(Closure, ExpandsTheRuleSpelledAsAsked) {
  RuleBase base = graph({{"Beam", {"X"}}, {"BEAM", {}}, {"X", {}}});
  base.expandDependsOnClosure("Beam");
  EXPECT_TRUE(base.ruleTable[0].dependsOnExpanded);
  EXPECT_FALSE(base.ruleTable[1].dependsOnExpanded);
  EXPECT_TRUE(base.ruleTable[1].dependsOn.isEmpty());
}

TEST(Closure, CycleListsTheRuleItselfAndExpandsOnce) {
  RuleBase base = graph({{"A", {"B"}}, {"B", {"A"}}});
  base.expandDependsOnClosure("A");
  EXPECT_EQ(base.ruleTable[0].dependsOn, (QStringList{"B", "A"}));
  // A is already marked as expanded, so the second call leaves this replaced list as it is.
  base.ruleTable[0].dependsOn = {"X"};
  base.expandDependsOnClosure("A");
  EXPECT_EQ(base.ruleTable[0].dependsOn, QStringList{"X"});
}

}  // namespace
}  // namespace zelmo::rulebase
