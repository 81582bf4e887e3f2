// Token kinds by the first letter as written; tokens that are wrong on their face (an unknown
// letter, a number that is no number) are Bad. Looking names up is the checks' business.
#include "zelmo/language/colouring.h"

#include "zelmo/language/checked_colouring.h"

#include "zelmo/language/token_checks.h"
#include "zelmo/language/token_rows.h"

namespace zelmo::language {

namespace {

TokenKind numberKind(QStringView token, QChar letter, TokenKind kind) {
  if (!checking::isNumberLiteral(token, letter)) return TokenKind::Bad;
  if (letter != u'd' && !checking::leadingNumber(token)) return TokenKind::Bad;
  return kind;
}

}  // namespace

TokenKind colourKind(QStringView token) {
  if (token.front() == u'*') return TokenKind::Marker;
  switch (tokenLetter(token)) {
    case TokenLetter::Integer: return numberKind(token, u'i', TokenKind::Integer);
    case TokenLetter::Length: return numberKind(token, u'l', TokenKind::Length);
    case TokenLetter::Double: return numberKind(token, u'd', TokenKind::Double);
    case TokenLetter::Prompt: return numberKind(token, u'i', TokenKind::Prompt);
    case TokenLetter::Class: return numberKind(token, u'i', TokenKind::Class);
    case TokenLetter::String: return TokenKind::String;
    case TokenLetter::Function: return isControlToken(token) ? TokenKind::Control : TokenKind::Function;
    case TokenLetter::Comment: return TokenKind::Comment;
    case TokenLetter::Empty:
    case TokenLetter::Invalid: break;
  }
  return TokenKind::Bad;
}

std::vector<ColourSpan> colourSpans(QStringView text) {
  std::vector<ColourSpan> spans;
  for (const TokenSpan& s : tokenSpans(text)) spans.push_back({s.start, s.length, colourKind(text.mid(s.start, s.length))});
  return spans;
}

std::vector<ColourSpan> checkedColourSpans(QStringView text, const QString& partName, TokenChecker& checker) {
  std::vector<ColourSpan> spans;
  for (const QList<TokenSpan>& row : rowSpans(text, partName))
    for (qsizetype i = 0; i < row.size(); ++i) {
      const QStringView token = text.mid(row[i].start, row[i].length);
      TokenKind kind = colourKind(token);
      if (kind != TokenKind::Bad && kind != TokenKind::Marker && !checker.checkInPart(token, partName, i == 0).ok())
        kind = TokenKind::Bad;
      spans.push_back({row[i].start, row[i].length, kind});
    }
  return spans;
}

}  // namespace zelmo::language
