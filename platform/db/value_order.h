// Internal: how recordset cells compare in sorts and searches, as Jet compares them.
#pragma once

#include <QVariant>

namespace platform::db::detail {

// What a cell sorts by: texts folded to lower case, other values as they are.
QVariant sortKey(const QVariant& cell);
// Orders sort keys: Null first, then numbers (numerically), texts, binary data.
int compareSortKeys(const QVariant& a, const QVariant& b);
// Whether a cell equals a searched value: texts ignoring case, numbers by value (a searched
// text that reads as a number matches a numeric cell), Null only Null.
bool cellMatches(const QVariant& cell, const QVariant& wanted);

}  // namespace platform::db::detail
