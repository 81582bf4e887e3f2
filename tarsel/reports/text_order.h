// The order of texts in the reports: the user's collation (Russian), ignoring case, as the
// grid and the lists of the program sort.
#pragma once

#include <QCollator>
#include <QLocale>

namespace tarsel::reports {

inline QCollator textCollator() {
  QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

}  // namespace tarsel::reports
