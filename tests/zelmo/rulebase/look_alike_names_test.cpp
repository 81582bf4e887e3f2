// Which names pass for others: other Unicode spellings and stray combining marks do, accented
// and Cyrillic names in one spelling do not.
#include "zelmo/rulebase/look_alike_names.h"

#include "zelmo/rulebase/rule_base.h"

#include <gtest/gtest.h>

namespace zelmo::rulebase {
namespace {

TEST(LookAlikeNames, NamesEqualOnceComposedOrWithoutMarksAreLookAlikes) {
  const LookAlikeNames known(QStringList{QString::fromUtf8("Knoten_Tr\u00E4ger"), "WeldSymbols", QString::fromUtf8("Балки"),
                                         QString::fromUtf8("Tra\u0308ger_2")});
  struct Case { const char* name; const char* lookAlikeOf; };
  const Case cases[] = {
      {"Knoten_Tra\u0308ger", "Knoten_Tr\u00E4ger"},   // the decomposed spelling
      {"KNOTEN_TRA\u0308GER", "Knoten_Tr\u00E4ger"},   // ... in other letters' case too
      {"Weld\u0301Symbols", "WeldSymbols"},             // a mark that composes with nothing
      {"WeldSymbols\u20DD", "WeldSymbols"},             // an enclosing mark
      {"Tr\u00E4ger_2", "Tra\u0308ger_2"},              // the composed spelling of a decomposed one
      {"\u0411\u0430\u043B\u043A\u0438\u0301", "Балки"},  // Cyrillic with a stress mark
      {"Knoten_Tr\u00E4ger", ""},                       // the name itself
      {"weldsymbols", ""},                              // the same name in another case
      {"Knoten_Trager", ""},                            // a plain a is another letter than \u00E4
      {"Knoten_Tr\u00E0ger", ""},                       // and so is \u00E0
      {"Балка", ""},
      {"Weld_Symbols", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(known.lookAlikeOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.lookAlikeOf)) << c.name;
}

TEST(LookAlikeNames, OnlyACombiningMarkFirstIsLeading) {
  EXPECT_EQ(leadingCombiningMark(QString::fromUtf8("\u0301\u0301")), U'\u0301');
  EXPECT_EQ(leadingCombiningMark(QString::fromUtf8("\u20DD")), U'\u20DD');
  EXPECT_EQ(leadingCombiningMark(QString::fromUtf8("\U0001D167x")), U'\U0001D167');
  EXPECT_EQ(leadingCombiningMark(QString::fromUtf8("\u0903")), U'\u0903');  // a spacing mark
  for (const char* name : {"", "a\u0301", "\u00E1", "Балки", "\U0001D400"})
    EXPECT_EQ(leadingCombiningMark(QString::fromUtf8(name)), 0U) << name;
}

TEST(LookAlikeNames, TheRuleBaseNamesTheRuleOrCategoryANameLooksLike) {
  RuleBase base;
  base.ruleTable.append(RuleRecord{});
  base.ruleTable.last().jointId = QString::fromUtf8("Knoten_Tr\u00E4ger");
  base.categoryTable.append(CategoryRecord{QString::fromUtf8("Tr\u00E4ger"), {}, {}, {}});
  EXPECT_EQ(base.lookAlikeRule(QString::fromUtf8("Knoten_Tra\u0308ger")), QString::fromUtf8("Knoten_Tr\u00E4ger"));
  EXPECT_EQ(base.lookAlikeRule(QString::fromUtf8("knoten_tr\u00E4ger")), "");
  EXPECT_EQ(base.lookAlikeCategory(QString::fromUtf8("Tra\u0308ger")), QString::fromUtf8("Tr\u00E4ger"));
  EXPECT_EQ(base.lookAlikeCategory("Trager"), "");
}

}  // namespace
}  // namespace zelmo::rulebase
