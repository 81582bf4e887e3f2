// The order of texts in the reports: lists "sorted as text" ignoring letter case (Cyrillic too)
// then by the exact text, so that the order is the same on every machine; and the user's
// collation (Russian, ignoring case), as the grid and the program's sorted lists order.
#pragma once

#include "platform/db/db.h"

#include <QCollator>
#include <QLocale>
#include <QString>

namespace tarsel::reports {

inline bool textLess(const QString& a, const QString& b) {
  const int folded = QString::compare(platform::db::foldCase(a), platform::db::foldCase(b));
  return folded != 0 ? folded < 0 : a < b;
}

inline QCollator textCollator() {
  QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

}  // namespace tarsel::reports
