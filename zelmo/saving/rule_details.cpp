// A rule's descriptions and author as their dialogs accept them.
#include "zelmo/saving/rule_details.h"

#include "zelmo/language/token_rows.h"

#include <algorithm>

namespace zelmo::saving {

namespace {

QString accepted(QString text, int maxLength) {
  // Breaks are turned into blanks before the chopping, so line breaks at the end go as well: "abc"
  // and a break is stored as "abc".
  language::formating::lineBreaksToBlanks(text);
  while (text.endsWith(u' ')) text.chop(1);
  if (text.isEmpty()) return QStringLiteral(" ");
  return text.left(maxLength);
}

}  // namespace

// Unlike accepted(), leaves an empty text empty and drops leading blanks too.
QString tidySecondDescription(const QString& text) { return text.trimmed().left(kMaxSecondDescription); }

RuleDescriptions acceptedDescriptions(const RuleDescriptions& typed) {
  return {accepted(typed.shortText, kMaxShortDescription), accepted(typed.longText, kMaxLongDescription),
          accepted(typed.secondText, kMaxSecondDescription)};
}

QStringList authorNames(const QList<rulebase::AuthorRecord>& authors) {
  QStringList names;
  for (const rulebase::AuthorRecord& author : authors) names << author.companyName;
  // Names that differ only in letter case compare as equal; both stay in the list, in no fixed
  // order between them.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

QString authorTextOf(const QList<rulebase::AuthorRecord>& authors, const QString& name) {
  // Searches in the order of the records, not of the sorted list, so of two equal names the
  // earlier record gives the text.
  for (const rulebase::AuthorRecord& author : authors)
    if (author.companyName.compare(name, Qt::CaseInsensitive) == 0) return author.companyText;
  return {};
}

}  // namespace zelmo::saving
