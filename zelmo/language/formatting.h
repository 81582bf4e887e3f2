// Laying rule text out: one row per line, indented by the conditional blocks, the caret kept
// after the same token; and the word positions the editing commands work on.
#pragma once

#include "zelmo/language/token_rows.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace zelmo::language {

class TokenChecker;

namespace formating {

// A laid-out text and the caret position after the caret word (0 when there is none).
struct Layout {
  QString text;
  qsizetype caret = 0;
};

// The rows laid out: margin + depth x step blanks before each row (rounded half to even; none
// when not positive), an FCT_ELSE row half a step out, an FCT_ENDIF row one step out; rows
// joined by lineBreak, empty rows left out. caret is the position just after the
// caretWord-th token written (counted from 1 over the whole text).
Layout writeRowsIndented(const TokenRows& rows, int margin, int step, qsizetype caretWord = 0,
                         QStringView lineBreak = u"\r\n");

// One part editor's text formatted: line breaks become blanks, the part is split with its
// comments, the function names the library spells otherwise are respelled (when a checker is
// given), and the rows laid out with the caret kept after the same word.
Layout formatPart(QString text, const QString& partName, int margin, int step, qsizetype caret,
                  TokenChecker* respellWith = nullptr, QStringView lineBreak = u"\r\n");

// Words are maximal runs of characters other than blank, CR and LF. Positions here are
// editor positions, counted from 0.
struct WordSpan {
  qsizetype start = 0;  // first character
  qsizetype end = 0;    // one past the last character
  bool operator==(const WordSpan&) const = default;
};

// The number of words that begin before the caret.
qsizetype wordIndexAt(QStringView text, qsizetype caret);

// The word the caret touches (standing in it, just before or just after it) and where the run
// of separators before it begins; nullopt when the caret stands between two separators or past
// the end of the text.
struct WordAtCaret {
  WordSpan word;
  qsizetype gapStart = 0;
};
std::optional<WordAtCaret> wordAtCaret(QStringView text, qsizetype caret);

// Every word of the text, in order.
std::vector<WordSpan> wordSpans(QStringView text);
// The words that touch the selection [start, start + length]: those that begin or end inside
// it, or enclose it. With no selection, the word the caret touches.
std::vector<WordSpan> selectedWordSpans(QStringView text, qsizetype start, qsizetype length);

}  // namespace formating
}  // namespace zelmo::language
