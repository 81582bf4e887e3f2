// Which names pass for others: other Unicode spellings, compatibility letters, stray combining
// marks and letters of another script among Latin ones do; accented, Greek and Cyrillic names
// in one script, and names only confusable within one script, do not.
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

// Compatibility letters (mathematical, full-width, ligatures) read as the plain ones; a name
// mixing scripts passes for a known name drawn alike (its confusable skeleton), in any letter
// case; a name in one script is never judged by its skeleton, so Beam1 stays beside Beaml.
TEST(LookAlikeNames, CompatibilityLettersAndMixedScriptsPassForTheNameTheyAreDrawnAs) {
  LookAlikeNames known(QStringList{"BC_EndPlate", "BC_FinPlate", "WeldSymbols", "Beaml", "Bracing"});
  EXPECT_EQ(known.lookAlikeOf(QString::fromUtf8("ΒC_Haunch")), "");  // nothing drawn so yet
  known.add("BC_Haunch");  // after the skeletons were made
  struct Case { const char* name; const char* lookAlikeOf; };
  const Case cases[] = {
      {"𝖡𝖢_EndPlate", "BC_EndPlate"},  // mathematical sans-serif B and C
      {"ＢＣ_FinPlate", "BC_FinPlate"},          // full-width
      {"BC_ﬁnPlate", "BC_FinPlate"},                // the fi ligature
      {"𝖶eldSymbols", "WeldSymbols"},
      {"ΒC_Haunch", "BC_Haunch"},                   // Greek Beta
      {"BС_Haunch", "BC_Haunch"},                   // Cyrillic Es
      {"ΒC_haunch", "BC_Haunch"},                   // ... in another letter case
      {"Brаcing", "Bracing"},                       // Cyrillic a
      {"Beam1", ""},                                     // one script: only confusable
      {"BC_Haunch", ""},
      {"bc_haunch", ""},
      {"Балки", ""},            // Cyrillic
      {"Δοκός", ""},            // Greek
      {"Träger", ""},                               // accented Latin
      {"ΒС_Haunch", "BC_Haunch"},              // Greek and Cyrillic among Latin
  };
  for (const Case& c : cases)
    EXPECT_EQ(known.lookAlikeOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.lookAlikeOf)) << c.name;
  for (const Case& c : cases)
    EXPECT_EQ(NameLook(QString::fromUtf8(c.name)).passesFor(QString::fromUtf8(c.lookAlikeOf)), *c.lookAlikeOf != 0) << c.name;
}

TEST(LookAlikeNames, ANameMixesScriptsWhenItsLettersDo) {
  for (const char* mixed : {"ΒC_Haunch", "BС_Haunch", "Brаcing_1"})
    EXPECT_TRUE(isMixedScript(QString::fromUtf8(mixed))) << mixed;
  for (const char* single : {"BC_Haunch_2", "Балки_1", "Δοκός", "Träger",
                             "𝖡𝖢_EndPlate", "梁の継手"})
    EXPECT_FALSE(isMixedScript(QString::fromUtf8(single))) << single;
}

// What a message shows by its code so that a look-alike reads apart from the name it passes for:
// one mark per character ('^' drawn as another letter).
TEST(LookAlikeNames, CompatibilityLettersAndLettersOfAMinorScriptAreDrawnAsOthers) {
  const struct {
    const char* name;
    const char* marks;
  } cases[] = {
      {"BC_EndPlate", "..........."},   {"𝖡𝖢_EndPlate", "^^........."}, {"ＢＣ_Fin", "^^...."},
      {"BC_ﬁnPlate", "...^......"},      {"ΒC_Haunch", "^........"},     {"BС_Haunch", ".^......."},
      {"Балки_1", "......."},            {"Δοκός", "....."},             {"Träger", "......"},
      {"梁の継手", "...."},
  };
  for (const auto& c : cases) {
    QString marks;
    for (const bool passing : lettersPassingForOthers(QString::fromUtf8(c.name))) marks += passing ? '^' : '.';
    EXPECT_EQ(marks, QString::fromLatin1(c.marks)) << c.name;
  }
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
