// The rule-token grammar: token kinds, the special tokens and the splitting of a rule part
// into rows of tokens.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <span>

namespace zelmo::language {

// One split rule part: rows of token texts in text order. The system numbers rows and tokens
// from 1; here row 1 is rows[0] and token 1 is row[0].
using TokenRow = QStringList;
using TokenRows = QList<TokenRow>;

// The ten parts of a complete rule, in editor order (a sub rule has "P" alone).
inline const QStringList kPartNames = {"P", "Q", "D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF"};

// Kind of a token by its first letter as written (lower case only): what the checks and the
// colouring see. The splitting itself reads the letter ignoring case.
enum class TokenLetter { Empty, Integer, Length, Double, String, Prompt, Class, Function, Comment, Invalid };
TokenLetter tokenLetter(QStringView token);

// A token as a row writes it among others: a quoted string without the blank that ends it in
// the split (the writer puts one blank between tokens itself, so none is added or doubled).
QStringView writtenToken(QStringView token);

// The control tokens of conditional blocks, compared in upper case as the splitting does.
bool isControlToken(QStringView token);
// The function token that calls a sub rule named by the string token before it.
inline constexpr char16_t kSubRuleCall[] = u"fMRVSUB1";
// The break mark of the debugger.
inline constexpr char16_t kBreakMark[] = u"rBreak";

// Where one token stands in a text (positions in QString units).
struct TokenSpan {
  qsizetype start = 0;
  qsizetype length = 0;
};

// The tokens of an editor text with their positions, the text left as it is: tokens are cut at
// blanks, tabs, CRs and LFs; a quoted string (s or S and a double quote at the start of a
// token) runs to the first double quote followed by a separator, which ends the span, or to the
// end of the text. These are the tokens the splitting finds once line breaks are blanks.
QList<TokenSpan> tokenSpans(QStringView text);

// The rows of an editor text as the splitting of that part cuts them, as token spans.
QList<QList<TokenSpan>> rowSpans(QStringView text, const QString& partName);
// The same rows handed to visit one at a time, in order, from a buffer reused from row to row.
void forEachRow(QStringView text, const QString& partName, const std::function<void(std::span<const TokenSpan>)>& visit);

namespace formating {

// Cuts the text of one rule part into rows by the part's row rules. The text is normalised
// in place (tabs and CR LF pairs become blanks, one blank is added at each end) so callers
// that reuse it see that form. Without keepComments every comment token becomes an empty
// token in its place. A text without any token gives one row holding one empty token.
TokenRows splitPartIntoRows(QString& text, const QString& partName, bool keepComments);

// The rows of splitPart(lineBreaksToBlanks(text).trimmed(), partName, true) as spans of its
// normalised text, which is put into normalisedText: for callers that only read the tokens, so
// no string is made per token.
QList<QList<TokenSpan>> splitFlatPartIntoSpans(const QString& text, const QString& partName, QString& normalisedText);

// The same for callers that do not need the normalised text back.
inline TokenRows splitPart(QString text, const QString& partName, bool keepComments) {
  return splitPartIntoRows(text, partName, keepComments);
}

// Every CR and every LF becomes one blank (a CR LF pair two blanks); the length is kept.
// The argument is changed too, and the changed text returned.
QString lineBreaksToBlanks(QString& text);

}  // namespace formating
}  // namespace zelmo::language
