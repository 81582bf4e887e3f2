// The stored one-line form of a rule part.
#include "zelmo/rulebase/stored_form.h"

#include "zelmo/language/token_rows.h"

#include <algorithm>

namespace zelmo::rulebase {

StoredPart storedPartForm(const QString& text, const QString& partName) {
  StoredPart result;
  if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) return result;  // most parts
  QString normalised = text;
  // A line break is a blank between tokens, a CR LF pair as one, a lone CR or LF too.
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  normalised.replace(u'\r', u' ');
  normalised.replace(u'\n', u' ');
  const language::TokenRows rows = language::formating::splitPartIntoRows(normalised, partName, true);
  result.text.reserve(normalised.size() + 1);
  for (qsizetype row = 0; row < rows.size(); ++row) {
    for (const QString& token : rows[row]) {
      result.text += language::writtenToken(token);
      result.text += u' ';
    }
    if (result.text.size() > kMaxStoredPartLength) {
      result.text.clear();
      result.rowsLeftOver = int(rows.size() - row);
      return result;
    }
  }
  while (result.text.endsWith(u' ')) result.text.chop(1);
  return result;
}

QString tooLongProblem(const StoredPart& stored, const QString& partName) {
  if (stored.fits()) return {};
  return QStringLiteral("Part %1 is too long: its last %2 rows do not fit.").arg(partName).arg(stored.rowsLeftOver);
}

}  // namespace zelmo::rulebase
