// Laying a stored part out one row per line.
#include "zelmo/editor/part_layout.h"

#include "zelmo/language/token_rows.h"

namespace zelmo::editor {

// splitPart() yields the token rows; the tokens of a row are joined by single blanks behind the
// margin. A negative margin counts as 0, and blank text gives an empty string.
QString rowLayout(const QString& text, const QString& part, int margin) {
  if (text.trimmed().isEmpty()) return {};
  const QString indent(std::max(0, margin), u' ');
  QStringList lines;
  for (const language::TokenRow& row : language::formating::splitPart(text, part, true)) {
    QStringList tokens;
    for (const QString& token : row) tokens.append(language::writtenToken(token).toString());
    lines.append(indent + tokens.join(u' ').trimmed());
  }
  return lines.join(QLatin1String("\r\n"));
}

}  // namespace zelmo::editor
