// Names that read alike: rule ids, categories and table names that show the same to the eye
// although their characters differ, so that one would pass for the other.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace zelmo::rulebase {

// A combining mark (Unicode's general categories Mn, Mc and Me): drawn on the character
// before it, so a name cannot begin with one.
bool isCombiningMark(char32_t c);

// The combining mark a name begins with, or 0 when it begins with something else.
char32_t leadingCombiningMark(const QString& name);

// How a name reads: its composed Unicode spelling (NFC) with the combining marks that remain
// dropped, in one letter case. "Träger" spelt with U+00E4 or with a + U+0308 reads alike, and
// so do "Weld" + U+0301 + "Symbols" and "WeldSymbols"; "Träger" and "Trager" do not.
QString nameReading(const QString& name);

// A name in its composed spelling without combining marks: one that nothing else passes for
// unless they read alike letter for letter.
bool isPlainSpelling(const QString& name);

// Known names of one kind (the ids of a rule base, its categories, the tables of a database),
// which a new name must not pass for.
class LookAlikeNames {
 public:
  LookAlikeNames() = default;
  explicit LookAlikeNames(const QStringList& names);
  void add(const QString& name);
  // The known name that name looks like without being it ("" when none): the two read alike
  // but differ even ignoring letter case. A name that is a known one is not a look-alike.
  QString lookAlikeOf(const QString& name) const;

 private:
  QHash<QString, QStringList> byReading_;
};

}  // namespace zelmo::rulebase
