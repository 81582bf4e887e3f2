// Doubled function names in their stored form.
#include "zelmo/language/function_names.h"

#include <type_traits>

namespace zelmo::language {
namespace {

// One pass over the text's f's, for text and UTF-8 alike ("fAA" and "fCC" are ASCII, and no
// byte of a character outside ASCII is).
template <typename View>
bool holdsDoubledNameIn(View text) {
  using Char = std::remove_cvref_t<decltype(text.front())>;
  for (qsizetype i = text.indexOf(Char('f')); i >= 0 && i + 2 < text.size(); i = text.indexOf(Char('f'), i + 1))
    if ((text[i + 1] == Char('A') || text[i + 1] == Char('C')) && text[i + 2] == text[i + 1]) return true;
  return false;
}

}  // namespace

bool holdsDoubledFunctionName(QStringView text) { return holdsDoubledNameIn(text); }

bool holdsDoubledFunctionName(QByteArrayView utf8) { return holdsDoubledNameIn(utf8); }

QString storedFunctionNames(const QString& text) {
  if (!holdsDoubledFunctionName(QStringView(text))) return text;  // nearly always
  QString converted = QLatin1Char(' ') + text;
  converted.replace(QLatin1String(" fAA"), QLatin1String(" fA"));
  converted.replace(QLatin1String(" fCC"), QLatin1String(" fC"));
  return converted.mid(1);
}

}  // namespace zelmo::language
