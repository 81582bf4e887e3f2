// Layout of rule rows and the word helpers of the editing commands.
#include "zelmo/language/formatting.h"

#include "zelmo/language/token_checks.h"

#include <cmath>

namespace zelmo::language::formating {

namespace {

bool isSeparator(QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; }

void respellFunctions(TokenRows& rows, const QString& partName, TokenChecker& checker) {
  for (TokenRow& row : rows)
    for (QString& token : row) {
      if (tokenLetter(token) != TokenLetter::Function || !checker.checkInPart(token, partName, false).ok()) continue;
      if (const std::optional<QString> listed = checker.lists().listedFunction(QStringView(token).mid(1)))
        token = u'f' + *listed;
    }
}

}  // namespace

Layout writeRowsIndented(const TokenRows& rows, int margin, int step, qsizetype caretWord, QStringView lineBreak) {
  Layout layout;
  int depth = 0;
  qsizetype written = 0;
  bool firstLine = true;
  for (const TokenRow& row : rows) {
    if (row.isEmpty()) continue;
    const QString first = row.front().toUpper();
    float rowDepth = static_cast<float>(first == u"FCT_ENDIF" ? depth - 1 : depth);
    if (first == u"FCT_ELSE") rowDepth -= 0.5f;
    const float indent = static_cast<float>(margin) + rowDepth * static_cast<float>(step);
    if (!firstLine) layout.text += lineBreak;
    firstLine = false;
    if (indent > 0) layout.text += QString(std::lrint(indent), u' ');  // halves go to the even number
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) layout.text += u' ';
      layout.text += writtenToken(row[i]);
      if (++written == caretWord) layout.caret = layout.text.size();
    }
    if (first == u"FCT_IF") ++depth;
    else if (first == u"FCT_ENDIF") --depth;
  }
  return layout;
}

Layout formatPart(QString text, const QString& partName, int margin, int step, qsizetype caret,
                  TokenChecker* respellWith, QStringView lineBreak) {
  const qsizetype caretWord = wordIndexAt(text, caret);
  lineBreaksToBlanks(text);
  TokenRows rows = splitPartIntoRows(text, partName, true);
  if (respellWith) respellFunctions(rows, partName, *respellWith);
  return writeRowsIndented(rows, margin, step, caretWord, lineBreak);
}

qsizetype wordIndexAt(QStringView text, qsizetype caret) {
  qsizetype words = 0;
  const qsizetype end = std::min(caret, text.size());
  for (qsizetype i = 0; i < end; ++i)
    if (!isSeparator(text[i]) && (i == 0 || isSeparator(text[i - 1]))) ++words;
  return words;
}

std::optional<WordAtCaret> wordAtCaret(QStringView text, qsizetype caret) {
  if (caret < 0 || caret > text.size()) return std::nullopt;
  const bool wordBefore = caret > 0 && !isSeparator(text[caret - 1]);
  const bool wordAfter = caret < text.size() && !isSeparator(text[caret]);
  if (!wordBefore && !wordAfter) return std::nullopt;
  qsizetype start = caret, end = caret;
  while (start > 0 && !isSeparator(text[start - 1])) --start;
  while (end < text.size() && !isSeparator(text[end])) ++end;
  qsizetype gap = start;
  while (gap > 0 && isSeparator(text[gap - 1])) --gap;
  return WordAtCaret{{start, end}, gap};
}

std::vector<WordSpan> wordSpans(QStringView text) {
  std::vector<WordSpan> spans;
  for (qsizetype i = 0; i < text.size();) {
    while (i < text.size() && isSeparator(text[i])) ++i;
    if (i == text.size()) break;
    const qsizetype start = i;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    spans.push_back({start, i});
  }
  return spans;
}

std::vector<WordSpan> selectedWordSpans(QStringView text, qsizetype start, qsizetype length) {
  if (length <= 0) {
    if (const std::optional<WordAtCaret> at = wordAtCaret(text, start)) return {at->word};
    return {};
  }
  std::vector<WordSpan> selected;
  for (const WordSpan& word : wordSpans(text))
    if (word.start < start + length && word.end > start) selected.push_back(word);
  return selected;
}

}  // namespace zelmo::language::formating
