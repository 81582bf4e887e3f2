// The in-memory rule base: the rule index, the categories with their Q signatures, the kind
// lists, the authors; and the operations that belong to the model itself.
#pragma once

#include "zelmo/rulebase/rule_records.h"

namespace zelmo::rulebase {

class RuleBase {
 public:
  QList<RuleRecord> ruleTable;
  QList<CategoryRecord> categoryTable;
  QList<CompleteRuleRecord> completeRuleList;
  QList<SubRuleRecord> subRuleList;
  QList<CompleteRuleRecord> emptyRuleList;
  QList<AuthorRecord> authorList;
  AuthorRecord defaultOwner;

  // Rebuilds the three kind lists and the rule list of "Untitled" from ruleTable.
  void classifyRules();
  // "C", "N" or "S" by the first kind list holding the id exactly (in that order), else "".
  QString getRuleKindLetter(const QString& id) const;
  // False for an empty name and for a name some category has, ignoring case.
  bool isNewCategoryName(const QString& name) const;
  // The rule id or the category that a name looks like without being it (LookAlikeNames), or "".
  QString lookAlikeRule(const QString& id) const;
  QString lookAlikeCategory(const QString& name) const;
  // Merges a rule's parsed Q part into the category named exactly so (rows are cleaned in
  // place): the first merge fixes the signature, a later mismatch marks the category "ERROR".
  void mergeQSignature(language::TokenRows& rows, const QString& category);

  // Makes a rule's DependsOn (or UsedBy) transitive, once per load; the kind lists get the
  // same list. The rule is the last entry whose id equals the given one ignoring case.
  void expandDependsOnClosure(const QString& id);
  void expandUsedByClosure(const QString& id);

  // Index of the first entry with exactly this id, or -1.
  int findRule(const QString& id) const;
  int findCategory(const QString& name) const;

 private:
  void expandClosure(const QString& id, QStringList RuleRecord::*list, bool RuleRecord::*expanded);
};

namespace categories {
// Removes comment tokens, empty tokens and then empty rows.
void cleanQSignature(language::TokenRows& rows);
// Same number of rows, of tokens per row, same first letters, and equal function and class
// tokens (case counts).
bool sameQSignature(const language::TokenRows& a, const language::TokenRows& b);
}  // namespace categories

}  // namespace zelmo::rulebase
