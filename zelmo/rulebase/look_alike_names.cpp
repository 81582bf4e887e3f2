// Finds names that read alike through Unicode's composition and character classes (ICU).
#include "zelmo/rulebase/look_alike_names.h"

#include "platform/db/db.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>

namespace zelmo::rulebase {
namespace {

// The composed spelling of text; text itself when ICU cannot give it (it always can for
// text that a QString holds, but a failure must not lose the name).
QString composed(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return text;
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  if (unorm2_isNormalized(nfc, source, static_cast<int32_t>(text.size()), &status) && U_SUCCESS(status)) return text;
  status = U_ZERO_ERROR;
  QString result(text.size() * 3 + 8, Qt::Uninitialized);  // composition may grow a text threefold at most
  const int32_t length = unorm2_normalize(nfc, source, static_cast<int32_t>(text.size()), reinterpret_cast<UChar*>(result.data()),
                                          static_cast<int32_t>(result.size()), &status);
  if (U_FAILURE(status)) return text;
  result.truncate(length);
  return result;
}

bool plainAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

bool isCombiningMark(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_NON_SPACING_MARK: case U_ENCLOSING_MARK: case U_COMBINING_SPACING_MARK:
      return true;
    default:
      return false;
  }
}

char32_t leadingCombiningMark(const QString& name) {
  if (name.isEmpty()) return 0;
  const char32_t first = name.left(2).toUcs4().first();  // two code units hold the first character
  return isCombiningMark(first) ? first : 0;
}

QString nameReading(const QString& name) {
  if (plainAscii(name)) return platform::db::foldCase(name);
  QString reading;
  for (const char32_t c : composed(name).toUcs4())
    if (!isCombiningMark(c)) reading += QString::fromUcs4(&c, 1);
  return platform::db::foldCase(reading);
}

bool isPlainSpelling(const QString& name) {
  if (plainAscii(name)) return true;
  if (composed(name) != name) return false;
  const QList<uint> characters = name.toUcs4();
  return std::none_of(characters.begin(), characters.end(), [](uint c) { return isCombiningMark(c); });
}

LookAlikeNames::LookAlikeNames(const QStringList& names) {
  byReading_.reserve(names.size());
  for (const QString& name : names) add(name);
}

void LookAlikeNames::add(const QString& name) {
  QStringList& alike = byReading_[nameReading(name)];
  const QString folded = platform::db::foldCase(name);
  if (std::none_of(alike.begin(), alike.end(), [&](const QString& known) { return platform::db::foldCase(known) == folded; }))
    alike.append(name);
}

QString LookAlikeNames::lookAlikeOf(const QString& name) const {
  const auto alike = byReading_.constFind(nameReading(name));
  if (alike == byReading_.constEnd()) return {};
  const QString folded = platform::db::foldCase(name);
  for (const QString& known : *alike)
    if (platform::db::foldCase(known) == folded) return {};
  return alike->first();
}

}  // namespace zelmo::rulebase
