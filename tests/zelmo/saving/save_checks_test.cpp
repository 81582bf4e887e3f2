// The category check of part Q and the new-name check.
#include "zelmo/saving/save_checks.h"

#include "platform/db/db.h"

#include <gtest/gtest.h>

namespace zelmo::saving {
namespace {

using rulebase::RuleBase;

// Covers the checks a rule passes before it is saved, on its part Q, its name and its category's
// name, and then its entry into the rule base in memory. signatureOf() splits a part Q into token
// rows and cleans them as the expected signature, and baseWithCategories() builds a new rule base
// from such rows. checkCategoryQ() receives the category writer as a callback, so the tests can
// record, forbid or refuse the write without a database. It may change both the rule base and the
// category name handed to it, which is why its case loop sets up both again for each case.
language::TokenRows signatureOf(const char* q) {
  language::TokenRows rows = language::formating::splitPart(QString::fromUtf8(q), "Q", false);
  rulebase::categories::cleanQSignature(rows);
  return rows;
}

// Alpha and Solo have the same signature and differ in the number of rules, two against one, which
// decides whether a differing part Q is accepted. Only "One" has a record in the rule table; "Two"
// and "Only" are just names in their category's list.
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

// Numbers do not count in a signature: "p7 i3 fA" fits "p1 i1 fA", while a d in place of the i, or
// a second row, does not. Bare has no rule in its list, so the exception for a single rule does
// not help it and its empty signature refuses the part.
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
    // All categories of the cases exist, so a call of the writer is a failure in itself.
    const bool fits = checkCategoryQ(base, [](const QString&, const QString&) { FAIL(); }, category, c.q);
    EXPECT_EQ(fits, c.fits) << c.category << " " << c.q;
    // The name is passed in and out: "alpha" comes back as "Alpha", and a refused check leaves the
    // stored spelling there too.
    EXPECT_EQ(category, QString::fromUtf8(c.comesBack));
  }
}

TEST(CheckCategoryQ, ANewCategoryIsWrittenAndAcceptsItsFirstRule) {
  RuleBase base = baseWithCategories();
  QStringList written;
  // Name and description go into one flat list, so one call leaves exactly two entries and a
  // second call would show as four.
  const CategoryWriter write = [&](const QString& name, const QString& description) { written << name << description; };
  QString category = "Fresh";
  EXPECT_TRUE(checkCategoryQ(base, write, category, "p1 i1 rNote fA"));
  EXPECT_EQ(written, QStringList({"Fresh", "nothing"}));
  ASSERT_EQ(base.categoryTable.last().subtypename, "Fresh");
  // The comment token rNote is cleaned away before the signature is stored.
  EXPECT_EQ(base.categoryTable.last().qSignature, signatureOf("p1 i1 fA"));
  // The first part Q has fixed the signature: "p2 i2 fA" differs from it only in numbers, the next
  // one has a d where it has an i.
  EXPECT_TRUE(checkCategoryQ(base, write, category, "p2 i2 fA"));
  EXPECT_FALSE(checkCategoryQ(base, write, category, "p2 d2 fA"));
}

TEST(CheckCategoryQ, AFailedCategoryWriteLeavesTheRuleBaseAlone) {
  RuleBase base = baseWithCategories();
  QString category = "Fresh";
  const CategoryWriter refuse = [](const QString&, const QString&) { throw platform::db::DbError("locked"); };
  // The category must be written before it joins the table. If it were appended first, the
  // exception would leave a fourth category that the database lacks.
  EXPECT_THROW(checkCategoryQ(base, refuse, category, "p1 i1 fA"), platform::db::DbError);
  EXPECT_EQ(base.categoryTable.size(), 3);
}

TEST(CheckNewName, RefusesNamesThatWouldCollide) {
  RuleBase base = baseWithCategories();
  base.ruleTable.append(rulebase::RuleRecord());
  // The name is stored with the composed letter U+00E4. The same name typed as a plain a with
  // U+0308 has other code points but looks the same, which a plain comparison would miss.
  base.ruleTable.last().jointId = QString::fromUtf8("Knoten_Tr\u00E4ger");
  const QStringList open = {"OpenRule"};
  struct Case {
    QString name;
    NameProblem problem;
  } cases[] = {
      {"Fresh", NameProblem::None},
      {QString(32, u'a'), NameProblem::None},
      {QString(33, u'a'), NameProblem::Refused},
      {"", NameProblem::Empty},
      {"  ", NameProblem::Empty},
      {"two words", NameProblem::Refused},
      {"UntitledBeam", NameProblem::Unnamed},
      {"ONE", NameProblem::Existing},
      {"openrule", NameProblem::Opened},
      {QString::fromUtf8("\u0301\u0301"), NameProblem::Refused},
      {QString::fromUtf8("Knoten_Tra\u0308ger"), NameProblem::LooksAlike},
      {QString::fromUtf8("On\u20DDe"), NameProblem::LooksAlike},
      {QString::fromUtf8("Knoten_Trager"), NameProblem::None},
      {QString::fromUtf8("\u0423\u0437\u0435\u043B"), NameProblem::None},
  };
  for (const Case& c : cases) EXPECT_EQ(checkNewName(base, c.name, open), c.problem) << c.name.toStdString();
  EXPECT_EQ(messageOf(NameProblem::Existing), 5);
  EXPECT_EQ(messageOf(NameProblem::Opened), 6);
}

// A new rule name is refused for what an import refuses in an id, in the import's words: the
// name as shown, then why, naming the rule it passes for.
TEST(CheckNewName, RefusesWhatAnImportRefusesInItsWords) {
  RuleBase base = baseWithCategories();
  for (const char* id : {"BC_EndPlate", "BC_FinPlate", "BC_Haunch", "BB_Draft"}) {
    base.ruleTable.append(rulebase::RuleRecord());
    base.ruleTable.last().jointId = QString::fromLatin1(id);
  }
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"BC_End\u200BPlate", "\"BC_EndU+200BPlate\": the id holds the invisible character U+200B"},
      {"BB_\u200BDraft", "\"BB_U+200BDraft\": the id holds the invisible character U+200B"},
      {"ZZ_\u202EAB", "\"ZZ_U+202EAB\": the id holds the invisible character U+202E"},
      {"ZZ\U00016FE4", "\"ZZU+16FE4\": the id holds the invisible character U+16FE4"},
      {"Bolt/Row", "\"Bolt/Row\": the id holds the character \"/\""},
      {"Bolt----Row", "\"Bolt----Row\": the id holds \"----\""},
      {"\u20DDBeam", "\"U+20DDBeam\": the id begins with the combining mark U+20DD"},
      {"two words", "\"two words\": the id holds the character \" \""},
      {"\U0001D5A1\U0001D5A2_EndPlate", "\"U+1D5A1U+1D5A2_EndPlate\": the id looks like \"BC_EndPlate\", a rule of the rule base"},
      {"\uFF22\uFF23_FinPlate", "\"U+FF22U+FF23_FinPlate\": the id looks like \"BC_FinPlate\", a rule of the rule base"},
      {"BC_\uFB01nPlate", "\"BC_U+FB01nPlate\": the id looks like \"BC_FinPlate\", a rule of the rule base"},
      {"\u0392C_Haunch", "\"U+0392C_Haunch\": the id looks like \"BC_Haunch\", a rule of the rule base"},
      {"B\u0421_Haunch", "\"BU+0421_Haunch\": the id looks like \"BC_Haunch\", a rule of the rule base"},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    const NameProblem problem = checkNewName(base, name, {});
    // The problem value tells only the kind of refusal, so describe() needs the rule base and the
    // name again to word the reason. It writes the unusual characters as code points, since U+200B
    // would otherwise show as nothing.
    EXPECT_EQ(describe(problem, base, name), QString::fromUtf8(c.refusal)) << c.name;
  }
  EXPECT_EQ(describe(NameProblem::Existing, base, "bc_haunch"), "This Rule existing !");
}

// An empty answer means the name may be used. That holds for an existing category in another case,
// since it is the category itself, and for the empty name.
TEST(NewCategoryName, RefusesWhatAnImportRefusesAndLookAlikesOfCategories) {
  RuleBase base = baseWithCategories();
  base.categoryTable.append({QString::fromUtf8("Tr\u00E4ger"), {}, "OK", {}});
  base.categoryTable.append({"BeamBeam", {}, "OK", {}});
  base.categoryTable.append({"Bracing", {}, "OK", {}});
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"\u0301\u0301", "\"U+0301U+0301\": the name begins with the combining mark U+0301."},
      {"Brac\u200Bing", "\"BracU+200Bing\": the name holds the invisible character U+200B."},
      {"Beams\U00016FE4", "\"BeamsU+16FE4\": the name holds the invisible character U+16FE4."},
      {"Tra\u0308ger", "\"TraU+0308ger\": the name looks like the category \"Tr\u00E4ger\"."},
      {"Al\u0336pha", "\"AlU+0336pha\": the name looks like the category \"Alpha\"."},
      {"\U0001D5A1eamBeam", "\"U+1D5A1eamBeam\": the name looks like the category \"BeamBeam\"."},
      {"\uFF22eamBeam", "\"U+FF22eamBeam\": the name looks like the category \"BeamBeam\"."},
      {"\u0392eamBeam", "\"U+0392eamBeam\": the name looks like the category \"BeamBeam\"."},
      {"Br\u0430cing", "\"BrU+0430cing\": the name looks like the category \"Bracing\"."},
      {"tr\u00E4ger", ""},  // the category itself
      {"", ""},
      {"Trager", ""},
      {"\u0411\u0430\u043B\u043A\u0438", ""},
      {"\u0394\u03BF\u03BA\u03BF\u03AF", ""},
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
  // The old rule is listed among the empty rules, yet its copy has parts and is expected in
  // completeRuleList. The old entry therefore has to be looked up beyond the list that the new one
  // joins.
  base.emptyRuleList.append(listed);
  NewRuleEntry entry;
  entry.id = "Copy";
  // The old name is matched ignoring case; without that the copy would lose its description and
  // its links to other rules.
  entry.oldId = "one";
  entry.category = "Alpha";
  entry.parts[rulebase::P] = "i1\r\nfA";
  entry.parts[rulebase::Q] = "p1 i1 fA";
  entry.parts[rulebase::Convert] = "i2";
  registerRule(base, entry);
  const rulebase::RuleRecord& rule = base.ruleTable.last();
  EXPECT_EQ(rule.jointId, "Copy");
  EXPECT_TRUE(rule.has[rulebase::P] && rule.has[rulebase::Q]);
  // Convert was given a text above but is not among the checked parts, so its flag stays unset.
  EXPECT_FALSE(rule.has[rulebase::Convert]);
  // CR and LF each turn into a blank, which makes two between the tokens.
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
  // Leaf's two records disagree on purpose, {"One"} in the sub rule list against {"One", "Copy"}
  // in the rule table, so taking the links from the wrong one would show.
  base.ruleTable.last().usedBy = {"One", "Copy"};
  registerRule(base, {"Stem", "Leaf", "Alpha", false, {"i1"}});
  EXPECT_EQ(base.subRuleList.last().usedBy, QStringList{"One"});
  EXPECT_EQ(base.ruleTable.last().usedBy, QStringList({"One", "Copy"}));
}

}  // namespace
}  // namespace zelmo::saving
