// A rule's descriptions and author as their dialogs take and give them: the texts OK stores,
// the author list offered and the author text a chosen name stands for.
#pragma once

#include "zelmo/rulebase/rule_records.h"

#include <QString>
#include <QStringList>

namespace zelmo::saving {

// The longest texts the columns keep: RulesNew's JointName and Contents, Rules2nd's JointName.
inline constexpr int kMaxShortDescription = 255;
inline constexpr int kMaxLongDescription = 1785;
inline constexpr int kMaxSecondDescription = 64;

struct RuleDescriptions {
  QString shortText;   // JointName of RulesNew
  QString longText;    // Contents of RulesNew
  QString secondText;  // JointName of Rules2nd
  bool operator==(const RuleDescriptions&) const = default;
};

// The Rules2nd description as its box leaves it: trimmed and cut to its column.
QString tidySecondDescription(const QString& text);

// What OK stores: line breaks become blanks, an empty text one blank, any other text loses its
// trailing blanks; each is then cut to its column.
RuleDescriptions acceptedDescriptions(const RuleDescriptions& typed);

// The authors' names in sorted order, for the author list.
QStringList authorNames(const QList<rulebase::AuthorRecord>& authors);
// The author text of the first author named so (letter case ignored); empty when none is.
QString authorTextOf(const QList<rulebase::AuthorRecord>& authors, const QString& name);

}  // namespace zelmo::saving
