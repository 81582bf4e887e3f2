// The one-line form in which the rule database keeps a rule part, and the rewrite of doubled
// function letters applied on the way in.
#pragma once

#include <QString>

namespace zelmo::rulebase {

// The longest stored part, counted with the blank after every token.
inline constexpr int kMaxStoredPartLength = 32768;

struct StoredPart {
  QString text;         // the stored form when it fits
  int rowsLeftOver = 0;  // rows from the first one that does not fit to the last; 0 when it fits
  bool fits() const { return rowsLeftOver == 0; }
};

// Splits the part into rows (comments kept; every line break a blank), writes every token followed by one blank, the
// rows one after the other, and drops the trailing blanks; line breaks never survive.
StoredPart storedPartForm(const QString& text, const QString& partName);

// Why a part cannot be stored, in the words a save and an import give alike: "Part P is too long:
// its last N rows do not fit." ("" when it fits).
QString tooLongProblem(const StoredPart& stored, const QString& partName);

}  // namespace zelmo::rulebase
