// Token statuses of the debug listing.
#include "zelmo/debugger/token_check.h"

#include "zelmo/debugger/numbers.h"
#include "zelmo/language/token_checks.h"

namespace zelmo::debugger {

namespace {

// Digits with at most one "-" (and, for decimals, at most one ".").
bool isNumberLiteral(QStringView rest, bool decimal) {
  if (rest.count(u'-') > 1 || rest.count(u'.') > (decimal ? 1 : 0)) return false;
  return std::all_of(rest.begin(), rest.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; });
}

}  // namespace

bool isListedTokenValid(const QString& token, HostLookups& host) {
  if (token.isEmpty()) return false;
  const language::ReferenceLists& references = host.references();
  const QStringView rest = QStringView(token).mid(1);
  switch (token[0].unicode()) {
    case 'i':
    case 'l':
      return isNumberLiteral(rest, false);
    case 'p': {
      // A prompt names a row of the prompt table, as the editors' checks look it up.
      if (!isNumberLiteral(rest, false)) return false;
      const std::optional<int16_t> number = language::checking::leadingNumber(token);
      return number && host.isPrompt(*number);
    }
    case 'd':
      return isNumberLiteral(rest, true);
    case 's':
    case 'r':
      return true;
    case 'c': {
      if (!isNumberLiteral(rest, false)) return false;
      const int number = roundToInt(numericValue(rest));
      return std::any_of(references.classes().begin(), references.classes().end(),
                         [&](const language::ClassEntry& c) { return c.number == number; });
    }
    case 'f':
      return references.functionNames().contains(rest.toString(), Qt::CaseInsensitive);
    default:
      return false;
  }
}

}  // namespace zelmo::debugger
