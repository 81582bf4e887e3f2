// Names that read alike: rule ids, categories and table names that show the same to the eye
// although their characters differ, so that one would pass for the other.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelmo::rulebase {

// A combining mark (Unicode's general categories Mn, Mc and Me): drawn on the character
// before it, so a name cannot begin with one.
bool isCombiningMark(char32_t c);

// The combining mark a name begins with, or 0 when it begins with something else.
char32_t leadingCombiningMark(const QString& name);

// How a name reads: its compatibility form (NFKC: full-width, mathematical and ligature
// letters as the plain ones) with the combining marks that remain dropped, in one letter case.
// "Träger" spelt with U+00E4 or with a + U+0308 reads alike, and so do "Weld" + U+0301 +
// "Symbols" and "WeldSymbols", or U+FF22 U+FF23 "_FinPlate" and "BC_FinPlate"; "Träger" and
// "Trager" do not.
QString nameReading(const QString& name);

// True when the letters of a name come from more than one script (Unicode TR 39's resolved
// script set is empty; digits, "_" and other characters common to scripts aside): Greek Beta
// or Cyrillic Es among Latin letters.
bool isMixedScript(const QString& name);

// Of each character of a name (toUcs4 order), whether it is drawn as another one that a reader
// would take it for: a compatibility letter (its NFKC form differs: full-width, mathematical,
// ligature letters) or, in a name in mixed scripts, a letter not of the name's most common
// script (Greek Beta among Latin letters). A message shows these by their code.
QList<bool> lettersPassingForOthers(const QString& name);

// A name in its compatibility form, without combining marks and with its letters in one
// script: one that nothing else passes for unless they read alike letter for letter.
bool isPlainSpelling(const QString& name);

// Whether name passes for other without being it (the two differ even ignoring letter case):
// they read alike (nameReading), or name mixes scripts and is drawn as other is (their
// confusable skeletons of Unicode TR 39 agree, letter case aside). A name in one script is
// judged by its reading alone, so "Beam1" does not pass for "Beaml".
class NameLook {
 public:
  explicit NameLook(const QString& name);
  bool passesFor(const QString& other) const;

 private:
  QString folded_;
  QString reading_;
  QString skeleton_;  // only for a name in mixed scripts
};

// Known names of one kind (the ids of a rule base, its categories, the tables of a database),
// which a new name must not pass for (as NameLook tells). Lookups go through hash maps by
// reading and, from the first name in mixed scripts on, by skeleton: a million names are
// weighed in one pass each.
class LookAlikeNames {
 public:
  LookAlikeNames() = default;
  explicit LookAlikeNames(const QStringList& names);
  void add(const QString& name);
  // The known name that name passes for ("" when none). A name that is a known one (ignoring
  // letter case) is not a look-alike.
  QString lookAlikeOf(const QString& name) const;

 private:
  void addSkeleton(const QString& name) const;

  QHash<QString, QStringList> byReading_;
  mutable QHash<QString, QStringList> bySkeleton_;  // made when first asked for
  mutable bool skeletonsMade_ = false;
};

}  // namespace zelmo::rulebase
