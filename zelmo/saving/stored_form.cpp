// The stored one-line form of a rule part.
#include "zelmo/saving/stored_form.h"

#include "zelmo/language/token_rows.h"

namespace zelmo::saving {

// Turns a rule part into one stored line: line breaks become spaces, the token splitter cuts the
// text into rows, and a single space joins the tokens. A text too long to store comes back empty
// with a count of rows, and a second function shortens two function tokens.
StoredPart storedPartForm(const QString& text, const QString& partName) {
  if (text.trimmed().isEmpty()) return {};  // most parts of most rules
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  const language::TokenRows rows = language::formating::splitPartIntoRows(normalised, partName, true);
  StoredPart result;
  for (qsizetype row = 0; row < rows.size(); ++row) {
    QString line;
    for (const QString& token : rows[row]) {
      line += token;
      line += u' ';
    }
    if (result.text.size() + line.size() > kMaxStoredPartLength) {
      result.text.clear();
      // The row that did not fit counts too: stopping at index 3 of 5 rows gives 2.
      result.rowsLeftOver = int(rows.size() - row);
      return result;
    }
    result.text += line;
  }
  while (result.text.endsWith(u' ')) result.text.chop(1);
  return result;
}

QString rewriteFunctionTokens(const QString& part) {
  // The added space lets a token at the very start match: "fAA x" becomes " fA x", and mid(1)
  // gives "fA x".
  QString text = u' ' + part;
  text.replace(QStringLiteral(" fAA"), QStringLiteral(" fA"));
  text.replace(QStringLiteral(" fCC"), QStringLiteral(" fC"));
  return text.mid(1);
}

}  // namespace zelmo::saving
