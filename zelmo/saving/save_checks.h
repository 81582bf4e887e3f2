// The checks run before a rule is saved: its part Q against its category, and a new rule name;
// and the registration of a saved rule in the in-memory rule base.
#pragma once

#include "zelmo/rulebase/rule_base.h"

#include <array>
#include <functional>

namespace zelmo::saving {

// Writes a new category's database row; throws platform::db::DbError when it cannot.
using CategoryWriter = std::function<void(const QString& name, const QString& description)>;

// A part Q as a category signature: split without comments, cleaned of empty tokens and rows.
language::TokenRows qSignatureOf(const QString& qText);

// Adds a category to the database and then to the rule base (no signature yet, status "OK").
// A failed write throws and leaves the rule base without it.
void addCategory(rulebase::RuleBase& base, const CategoryWriter& write, const QString& name,
                 const QString& description);

// True when part Q fits the category. The category is looked up ignoring case and comes back
// in its stored spelling; a missing one is created (description "nothing") and accepts the
// rule. A category of exactly one rule takes this part Q as its signature. Signatures are
// compared and stored cleaned of comments and empty tokens.
bool checkCategoryQ(rulebase::RuleBase& base, const CategoryWriter& write, QString& category, const QString& qText);
// The same with part Q already made a signature (qSignatureOf).
bool checkCategoryQ(rulebase::RuleBase& base, const CategoryWriter& write, QString& category,
                    const language::TokenRows& signature);

// The category a new rule joins, looked up ignoring case and given in its stored spelling; a
// missing one with a name is created first (description "nothing").
QString categoryForNewRule(rulebase::RuleBase& base, const CategoryWriter& write, const QString& category);

// Why a new rule name is refused; None when it may be used.
enum class NameProblem { None, Empty, Refused, Unnamed, Existing, LooksAlike, Opened };
// A name is refused when empty, when its characters would keep it from naming a rule of an
// exchange file (Refused: rulebase::ruleIdProblem), when beginning with "Untitled", held by a rule
// of the rule base or shown by an open window (ignoring case), or passing for a rule of the rule
// base (LookAlikeNames).
NameProblem checkNewName(const rulebase::RuleBase& base, const QString& name, const QStringList& openRuleIds);
// The message number that explains a refusal (5 "This Rule existing !", 6 "This Rule opened !"),
// 0 for the problems without one in the message table.
int messageOf(NameProblem problem);
// The refusal of name in words: an import's words for what an import refuses, naming the rule
// of base that it looks like.
QString describe(NameProblem problem, const rulebase::RuleBase& base, const QString& name);

// Why a name cannot name a new category, in an import's words: its characters
// (rulebase::categoryNameProblem) or it passes for a category of the rule base (LookAlikeNames).
// "" when it can, and for an empty name or one the rule base has (ignoring case), which adds no
// category.
QString newCategoryNameProblem(const rulebase::RuleBase& base, const QString& name);

// Enters a rule saved under a new name: rule table, kind list, the category's rule list and
// signature. The rule table entry takes the descriptions and dependencies of the old name's
// entry there; the kind-list entry the dependencies of the old name's entry in the complete
// (or else the empty) rule list, or in the sub-rule list.
struct NewRuleEntry {
  QString id;
  QString oldId;  // the name the window showed before; may equal id
  QString category;
  bool complete = true;
  std::array<QString, 10> parts;  // as the window shows them
};
void registerRule(rulebase::RuleBase& base, const NewRuleEntry& entry);

}  // namespace zelmo::saving
