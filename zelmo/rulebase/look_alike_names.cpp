// Finds names that pass for others through Unicode's compatibility forms, character classes and
// confusable skeletons (ICU).
#include "zelmo/rulebase/look_alike_names.h"

#include "platform/db/db.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <memory>

namespace zelmo::rulebase {
namespace {

// text in the normal form of normalizer; text itself when ICU cannot give it (it always can for
// text that a QString holds, but a failure must not lose the name).
QString normalized(const UNormalizer2* normalizer, const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = static_cast<int32_t>(text.size());
  if (unorm2_isNormalized(normalizer, source, length, &status) && U_SUCCESS(status)) return text;
  QString result(text.size() * 3 + 8, Qt::Uninitialized);
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second with the length the first asked for
    status = U_ZERO_ERROR;
    const int32_t made = unorm2_normalize(normalizer, source, length, reinterpret_cast<UChar*>(result.data()),
                                          static_cast<int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.resize(made);
      continue;
    }
    if (U_FAILURE(status)) return text;
    result.truncate(made);
    return result;
  }
  return text;
}

// The compatibility form of text (NFKC).
QString compatible(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  return U_FAILURE(status) ? text : normalized(nfkc, text);
}

bool plainAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// ICU's spoof checker, set to tell a name whose letters are not of one script. Its checks and
// skeletons may be asked for from several threads at once.
const USpoofChecker* spoofChecker() {
  static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> made(uspoof_open(&status), uspoof_close);
    if (U_FAILURE(status)) return std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)>(nullptr, uspoof_close);
    uspoof_setChecks(made.get(), USPOOF_RESTRICTION_LEVEL, &status);
    uspoof_setRestrictionLevel(made.get(), USPOOF_SINGLE_SCRIPT_RESTRICTIVE);
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return checker.get();
}

// The confusable skeleton of a name's compatibility form, in one letter case: names drawn
// alike have the same one. "" when ICU cannot give it.
QString skeletonKey(const QString& name) {
  const USpoofChecker* checker = spoofChecker();
  if (!checker) return {};
  const QString text = compatible(name);
  QString skeleton(text.size() * 2 + 8, Qt::Uninitialized);
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second with the length the first asked for
    UErrorCode status = U_ZERO_ERROR;
    const int32_t made = uspoof_getSkeleton(checker, 0, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()),
                                            reinterpret_cast<UChar*>(skeleton.data()), static_cast<int32_t>(skeleton.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      skeleton.resize(made);
      continue;
    }
    if (U_FAILURE(status)) return {};
    skeleton.truncate(made);
    return platform::db::foldCase(skeleton);
  }
  return {};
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
  for (const char32_t c : compatible(name).toUcs4())
    if (!isCombiningMark(c)) reading += QString::fromUcs4(&c, 1);
  return platform::db::foldCase(reading);
}

QList<bool> lettersPassingForOthers(const QString& name) {
  const QList<uint> characters = name.toUcs4();
  QList<bool> passing(characters.size(), false);
  if (plainAscii(name)) return passing;
  QList<UScriptCode> scripts(characters.size(), USCRIPT_COMMON);
  QHash<int, int> letters;  // letters of each script
  for (qsizetype i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    passing[i] = compatible(QString::fromUcs4(&c, 1)) != QString::fromUcs4(&c, 1);
    UErrorCode status = U_ZERO_ERROR;
    scripts[i] = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status) || scripts[i] == USCRIPT_COMMON || scripts[i] == USCRIPT_INHERITED) scripts[i] = USCRIPT_COMMON;
    else ++letters[scripts[i]];
  }
  if (letters.size() < 2 || !isMixedScript(name)) return passing;  // Japanese mixes scripts as one writing
  // The most common script; of two as common, the one that comes first in the name.
  UScriptCode main = USCRIPT_COMMON;
  for (const UScriptCode script : scripts)
    if (script != USCRIPT_COMMON && (main == USCRIPT_COMMON || letters[script] > letters[main])) main = script;
  for (qsizetype i = 0; i < characters.size(); ++i)
    if (scripts[i] != USCRIPT_COMMON && scripts[i] != main) passing[i] = true;
  return passing;
}

bool isMixedScript(const QString& name) {
  if (plainAscii(name)) return false;
  const USpoofChecker* checker = spoofChecker();
  if (!checker) return false;
  const QString text = compatible(name);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t result = uspoof_check2(checker, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), nullptr, &status);
  return U_SUCCESS(status) && (result & USPOOF_RESTRICTION_LEVEL) != 0;
}

bool isPlainSpelling(const QString& name) {
  if (plainAscii(name)) return true;
  if (compatible(name) != name) return false;
  const QList<uint> characters = name.toUcs4();
  if (std::any_of(characters.begin(), characters.end(), [](uint c) { return isCombiningMark(c); })) return false;
  return !isMixedScript(name);
}

NameLook::NameLook(const QString& name)
    : folded_(platform::db::foldCase(name)), reading_(nameReading(name)), skeleton_(isMixedScript(name) ? skeletonKey(name) : QString()) {}

bool NameLook::passesFor(const QString& other) const {
  const bool alike = nameReading(other) == reading_ || (!skeleton_.isEmpty() && skeletonKey(other) == skeleton_);
  return alike && platform::db::foldCase(other) != folded_;
}

LookAlikeNames::LookAlikeNames(const QStringList& names) {
  byReading_.reserve(names.size());
  for (const QString& name : names) add(name);
}

void LookAlikeNames::add(const QString& name) {
  QStringList& alike = byReading_[nameReading(name)];
  const QString folded = platform::db::foldCase(name);
  if (std::any_of(alike.begin(), alike.end(), [&](const QString& known) { return platform::db::foldCase(known) == folded; })) return;
  alike.append(name);
  if (skeletonsMade_) addSkeleton(name);
}

void LookAlikeNames::addSkeleton(const QString& name) const {
  if (const QString key = skeletonKey(name); !key.isEmpty()) bySkeleton_[key].append(name);
}

QString LookAlikeNames::lookAlikeOf(const QString& name) const {
  const QString folded = platform::db::foldCase(name);
  if (const auto alike = byReading_.constFind(nameReading(name)); alike != byReading_.constEnd()) {
    for (const QString& known : *alike)
      if (platform::db::foldCase(known) == folded) return {};
    return alike->first();
  }
  if (!isMixedScript(name)) return {};
  if (!skeletonsMade_) {
    bySkeleton_.reserve(byReading_.size());
    for (const QStringList& names : byReading_)
      for (const QString& known : names) addSkeleton(known);
    skeletonsMade_ = true;
  }
  const QString key = skeletonKey(name);
  if (key.isEmpty()) return {};
  // The map was made in no particular order: of several names drawn alike, the least is named.
  QString named;
  for (const QString& known : bySkeleton_.value(key))
    if (platform::db::foldCase(known) != folded && (named.isEmpty() || known < named)) named = known;
  return named;
}

}  // namespace zelmo::rulebase
