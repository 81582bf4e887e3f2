// Name comparisons of the update engine: database, table and column names ignore letter case.
#pragma once

#include <QString>

#include "pelvar/mrv_string.h"
#include "pelvar/qt_text.h"

namespace pelvar::update {

inline bool SameText(const MrvString& a, const MrvString& b) {
  return a.Length() == b.Length() && ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace pelvar::update
