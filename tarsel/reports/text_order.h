// The order of lists "sorted as text" in the statements: ignoring letter case (Cyrillic too),
// then by the exact text, so that the order is the same on every machine.
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace tarsel::reports {

inline bool textLess(const QString& a, const QString& b) {
  const int folded = QString::compare(platform::db::foldCase(a), platform::db::foldCase(b));
  return folded != 0 ? folded < 0 : a < b;
}

}  // namespace tarsel::reports
