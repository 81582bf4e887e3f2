// Moving a rule to another category: the categories offered for it, the preview of a
// category's Q signature, and the move itself, checked whole before anything changes.
#pragma once

#include "zelmo/rulebase/rule_base.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::saving {

// The category a rule window shows when its rule has none; it is not offered as a choice.
inline const QString kCategoryUnknown = QStringLiteral("Unknown");

struct CategoryChoices {
  QStringList applied;  // categories whose Q signature fits the rule (its own first)
  QStringList unused;   // categories without rules
};

// The categories offered for a rule of the given category and part Q (empty for a sub rule).
// With showAll, `applied` lists every category and `unused` stays empty.
CategoryChoices categoryChoices(const rulebase::RuleBase& base, const QString& current, const QString& qText,
                                bool showAll);

// A category's Q signature as one text: every token followed by a blank; empty when the
// category has no signature or is not in the rule base.
QString signatureText(const rulebase::RuleBase& base, const QString& category);

struct CategoryMove {
  QString ruleId;
  QString from;
  QString to;  // as the rule base spells it once checked
};

// The move of a rule from its category to another, checked against the rule base: nullopt
// when there is nothing to move (no target, or the same category); `problem` tells why a
// move is refused (a target not in the rule base) and the result is then nullopt as well.
std::optional<CategoryMove> planCategoryMove(const rulebase::RuleBase& base, const QString& ruleId,
                                             const QString& from, const QString& to, QString& problem);

// Applies a move all at once, once the database holds it: the rule's category in the rule
// table and the kind lists, and its place in the categories' rule lists. A rule never saved
// is in neither.
void applyCategoryMove(rulebase::RuleBase& base, const CategoryMove& move) noexcept;

}  // namespace zelmo::saving
