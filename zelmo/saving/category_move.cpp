// Moving a rule to another category.
#include "zelmo/saving/category_move.h"

#include "zelmo/saving/save_checks.h"

#include <algorithm>

namespace zelmo::saving {

using rulebase::RuleBase;

namespace {

// Folds the whole of Unicode, not only Latin letters, so ids that differ just in the case of
// Cyrillic letters are one rule here too.
bool sameId(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

template <typename List>
void setCategory(List& list, const QString& id, const QString& category) {
  // Goes on after a match, so repeated entries of an id change together; a list without the id
  // stays as it is.
  for (auto& entry : list)
    if (sameId(entry.jointId, id)) entry.subtypename = category;
}

}  // namespace

CategoryChoices categoryChoices(const RuleBase& base, const QString& current, const QString& qText, bool showAll) {
  CategoryChoices choices;
  if (showAll) {
    for (const rulebase::CategoryRecord& category : base.categoryTable) choices.applied << category.subtypename;
    return choices;
  }
  // Listed without a signature test, so the rule can stay where it is even when its Q no longer
  // fits.
  if (current != kCategoryUnknown && !current.isEmpty()) choices.applied << current;
  const language::TokenRows rows = qSignatureOf(qText);
  for (const rulebase::CategoryRecord& category : base.categoryTable) {
    if (category.subtypename != current && rulebase::categories::sameQSignature(rows, category.qSignature))
      choices.applied << category.subtypename;
    // Tested apart from the signature: an empty category that also fits stands in both lists.
    if (category.rules.isEmpty()) choices.unused << category.subtypename;
  }
  return choices;
}

QString signatureText(const RuleBase& base, const QString& category) {
  const int index = base.findCategory(category);
  if (index < 0) return {};
  QString text;
  for (const QStringList& row : base.categoryTable[index].qSignature)
    for (const QString& token : row) text += token + u' ';
  return text;
}

std::optional<CategoryMove> planCategoryMove(const RuleBase& base, const QString& ruleId, const QString& from,
                                             const QString& to, QString& problem) {
  // Cleared first, so that nullopt with an empty problem means there was nothing to move.
  problem.clear();
  if (to.trimmed().isEmpty() || to == from) return std::nullopt;
  const int target = base.findCategory(to);
  if (target < 0) {
    problem = QStringLiteral("The category %1 is not in the rule base.").arg(to);
    return std::nullopt;
  }
  // Takes the table's spelling of the target, because applyCategoryMove compares it with the
  // category names exactly.
  return CategoryMove{ruleId, from, base.categoryTable[target].subtypename};
}

void applyCategoryMove(RuleBase& base, const CategoryMove& move) noexcept {
  const auto stored = std::find_if(base.ruleTable.cbegin(), base.ruleTable.cend(),
                                   [&](const rulebase::RuleRecord& rule) { return sameId(rule.jointId, move.ruleId); });
  if (stored == base.ruleTable.cend()) return;
  // Copied before the loops below write to the table, which may detach it and leave the iterator
  // pointing at old data.
  const QString id = stored->jointId;  // the rule's own spelling
  setCategory(base.ruleTable, move.ruleId, move.to);
  setCategory(base.completeRuleList, move.ruleId, move.to);
  setCategory(base.emptyRuleList, move.ruleId, move.to);
  setCategory(base.subRuleList, move.ruleId, move.to);
  for (rulebase::CategoryRecord& category : base.categoryTable) {
    // Removing from every category before appending keeps the rule listed once, even when it
    // already stood in the target; it then moves to the end.
    category.rules.removeIf([&](const QString& id) { return sameId(id, move.ruleId); });
    if (category.subtypename == move.to) category.rules.append(id);
  }
}

}  // namespace zelmo::saving
