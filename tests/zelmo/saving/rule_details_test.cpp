// The descriptions and author as their dialogs accept them, and the category move: the
// categories offered, the checks before a move and the move applied all at once.
#include "zelmo/saving/category_move.h"
#include "zelmo/saving/rule_details.h"
#include "zelmo/saving/save_checks.h"

#include <gtest/gtest.h>

namespace zelmo::saving {
namespace {

using rulebase::RuleBase;

// Covers the text rules of the description and author dialogs, then the choice of a category and
// the move into it. The category tests each start from a fresh categoryBase(), where two
// categories share a part Q signature, one differs and one is empty, so the expected lists can be
// read off that fixture. A move takes two steps: planCategoryMove() reads a const rule base and
// answers with a move or a refusal, and applyCategoryMove() then changes the rule's records and
// the rule lists of both categories.
TEST(RuleDescriptions, OkStoresOneLineTextsCutToTheirColumns) {
  struct Case {
    RuleDescriptions typed;
    RuleDescriptions stored;
  } cases[] = {
      {{"short", "long", "second"}, {"short", "long", "second"}},
      {{"", "  ", "x  "}, {" ", " ", "x"}},
      {{"two\r\nlines", "a\nb", "  lead"}, {"two  lines", "a b", "  lead"}},
      {{QString(300, u's'), QString(2000, u'l'), QString(70, u'd')},
       {QString(255, u's'), QString(1785, u'l'), QString(64, u'd')}},
  };
  // CR and LF each become one blank, so "two\r\nlines" is stored with two blanks. Trailing blanks
  // go but leading ones stay, and a text with nothing left is stored as a single blank, not as an
  // empty string.
  for (const Case& c : cases) EXPECT_EQ(acceptedDescriptions(c.typed), c.stored) << c.typed.shortText.toStdString();
  // Tidying takes the blanks off both ends, whereas accepting the dialog keeps leading ones.
  EXPECT_EQ(tidySecondDescription("  padded  "), "padded");
  EXPECT_EQ(tidySecondDescription(QString(70, u'x')).size(), kMaxSecondDescription);
}

TEST(RuleAuthors, NamesAreSortedAndTheTextIsFoundIgnoringCase) {
  const QList<rulebase::AuthorRecord> authors{{"zeta", "Zeta Works"}, {"Alpha", "Alpha Steel"}, {"beta", "Beta"}};
  EXPECT_EQ(authorNames(authors), (QStringList{"Alpha", "beta", "zeta"}));
  EXPECT_EQ(authorTextOf(authors, "ALPHA"), "Alpha Steel");
  EXPECT_EQ(authorTextOf(authors, "nobody"), QString());
}

// Alpha and Beta share one signature; Gamma has another, Empty has no rules.
RuleBase categoryBase() {
  RuleBase base;
  auto category = [&](const QString& name, const language::TokenRows& signature, const QStringList& rules) {
    base.categoryTable.append({name, signature, "OK", rules});
  };
  category("Alpha", qSignatureOf("p1 i1 fA"), {"Beam", "Post"});
  category("Beta", qSignatureOf("p1 i1 fA"), {"Brace"});
  category("Gamma", qSignatureOf("p2 d1. fB"), {"Plate"});
  category("Empty", {}, {});
  // Each rule goes into both tables at the same index, which lets the move test read Beam as entry
  // 0 of either one. The category set here must agree with the rule lists given above.
  for (const char* id : {"Beam", "Post", "Brace", "Plate"}) {
    rulebase::RuleRecord rule;
    rule.jointId = id;
    rule.subtypename = QString::fromLatin1(id) == "Brace" ? "Beta" : QString::fromLatin1(id) == "Plate" ? "Gamma" : "Alpha";
    base.ruleTable.append(rule);
    rulebase::CompleteRuleRecord listed;
    listed.jointId = rule.jointId;
    listed.subtypename = rule.subtypename;
    base.completeRuleList.append(listed);
  }
  return base;
}

TEST(CategoryChoices, FittingCategoriesComeAfterTheRulesOwnAndEmptyOnesApart) {
  const RuleBase base = categoryBase();
  struct Case {
    QString current;
    QString q;
    bool all;
    QStringList applied;
    QStringList unused;
  } cases[] = {
      {"Alpha", "p1 rNote i1 fA", false, {"Alpha", "Beta"}, {"Empty"}},
      {"Gamma", "p1\r\ni1 fA", false, {"Gamma", "Alpha", "Beta"}, {"Empty"}},
      {"Unknown", "p2 d1. fB", false, {"Gamma"}, {"Empty"}},
      {"Subrules", "", false, {"Subrules", "Empty"}, {"Empty"}},
      {"Alpha", "p1 i1 fA", true, {"Alpha", "Beta", "Gamma", "Empty"}, {}},
  };
  // Gamma stays first for a part Q that fits only Alpha and Beta. An absent category is dropped
  // when it is "Unknown" but kept when it is "Subrules". An empty part Q equals the signature of
  // Empty, which then stands in both lists.
  for (const Case& c : cases) {
    const CategoryChoices choices = categoryChoices(base, c.current, c.q, c.all);
    EXPECT_EQ(choices.applied, c.applied) << c.current.toStdString();
    EXPECT_EQ(choices.unused, c.unused) << c.current.toStdString();
  }
  // Every token is followed by a blank, the last one included.
  EXPECT_EQ(signatureText(base, "Gamma"), "p2 d1. fB ");
  EXPECT_EQ(signatureText(base, "Empty"), QString());
}

TEST(CategoryMove, IsCheckedWholeBeforeAnythingChanges) {
  const RuleBase base = categoryBase();
  QString problem;
  // An empty target and the rule's present category are refused silently; a category that does not
  // exist also sets the problem text.
  EXPECT_FALSE(planCategoryMove(base, "Beam", "Alpha", "", problem));
  EXPECT_FALSE(planCategoryMove(base, "Beam", "Alpha", "Alpha", problem));
  EXPECT_TRUE(problem.isEmpty());
  EXPECT_FALSE(planCategoryMove(base, "Beam", "Alpha", "Missing", problem));
  EXPECT_FALSE(problem.isEmpty());
  // The problem still holds the text of the refusal before, so finding it empty afterwards shows
  // that a successful plan clears it.
  const auto move = planCategoryMove(base, "Beam", "Alpha", "Gamma", problem);
  ASSERT_TRUE(move);
  EXPECT_TRUE(problem.isEmpty());
  EXPECT_EQ(move->to, "Gamma");
}

TEST(CategoryMove, MovesTheRuleEverywhereAtOnceAndLeavesAnUnsavedRuleOut) {
  RuleBase base = categoryBase();
  // The id is matched ignoring case, and the target's list receives the stored spelling "Beam",
  // not "BEAM".
  applyCategoryMove(base, {"BEAM", "Alpha", "Empty"});
  EXPECT_EQ(base.ruleTable[0].subtypename, "Empty");
  EXPECT_EQ(base.completeRuleList[0].subtypename, "Empty");
  EXPECT_EQ(base.categoryTable[0].rules, QStringList{"Post"});
  EXPECT_EQ(base.categoryTable[3].rules, QStringList{"Beam"});

  const RuleBase before = categoryBase();
  RuleBase untouched = before;
  // No table holds this id, so Gamma must not gain a name that has no rule behind it.
  applyCategoryMove(untouched, {"UntitledC1", "Untitled", "Gamma"});
  EXPECT_EQ(untouched.categoryTable[2].rules, before.categoryTable[2].rules);
}

}  // namespace
}  // namespace zelmo::saving
