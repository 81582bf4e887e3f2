// Token kinds by the first letter as written; tokens that are wrong on their face (an unknown
// letter, a number that is no number) are marked bad. Looking names up is the checks' business.
#include "zelmo/language/colouring.h"

#include "zelmo/language/checked_colouring.h"

#include "zelmo/language/token_checks.h"
#include "zelmo/language/token_rows.h"

namespace zelmo::language {

namespace {

// Colours rule text in two steps. Each token is first judged by its text alone in colourOf, which
// both span builders call. The spans it returns start at 0, so the builders move each one to its
// token's place in the text. The plain builder stops there, while the checked one goes row by row
// and also asks the checker about tokens that still look right.
ColourSpan number(QStringView token, QChar letter, TokenKind kind) {
  const bool bad = !checking::isNumberLiteral(token, letter) || (letter != u'd' && !checking::leadingNumber(token));
  return {0, token.size(), kind, bad};
}

}  // namespace

ColourSpan colourOf(QStringView token) {
  // The token must not be empty, as its first character is read before the switch. A leading star
  // settles the kind before any letter is looked at.
  if (token.front() == u'*') return {0, token.size(), TokenKind::Marker};
  switch (tokenLetter(token)) {
    case TokenLetter::Integer: return number(token, u'i', TokenKind::Integer);
    case TokenLetter::Length: return number(token, u'l', TokenKind::Length);
    case TokenLetter::Double: return number(token, u'd', TokenKind::Double);
    case TokenLetter::Prompt: return number(token, u'i', TokenKind::Prompt);
    case TokenLetter::Class: return number(token, u'i', TokenKind::Class);
    case TokenLetter::String: return {0, token.size(), TokenKind::String};
    case TokenLetter::Function:
      return {0, token.size(), isControlToken(token) ? TokenKind::Control : TokenKind::Function};
    case TokenLetter::Comment: return {0, token.size(), TokenKind::Comment};
    case TokenLetter::Empty:
    case TokenLetter::Invalid: break;
  }
  return {0, token.size(), TokenKind::Plain, true};
}

std::vector<ColourSpan> colourSpans(QStringView text) {
  std::vector<ColourSpan> spans;
  for (const TokenSpan& s : tokenSpans(text)) {
    ColourSpan span = colourOf(text.mid(s.start, s.length));
    span.start = s.start;
    spans.push_back(span);
  }
  return spans;
}

std::vector<ColourSpan> checkedColourSpans(QStringView text, const QString& partName, TokenChecker& checker) {
  std::vector<ColourSpan> spans;
  for (const QList<TokenSpan>& row : rowSpans(text, partName))
    for (qsizetype i = 0; i < row.size(); ++i) {
      const QStringView token = text.mid(row[i].start, row[i].length);
      ColourSpan span = colourOf(token);
      span.start = row[i].start;
      // A token already bad needs no further check, and markers are not checked at all. The last
      // argument tells the checker whether the token opens its row.
      if (!span.bad && span.kind != TokenKind::Marker) span.bad = !checker.checkInPart(token, partName, i == 0).ok();
      spans.push_back(span);
    }
  return spans;
}

}  // namespace zelmo::language
