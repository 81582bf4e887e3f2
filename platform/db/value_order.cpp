// Comparing recordset cells for client-side sorts and locate.
#include "platform/db/value_order.h"

#include "platform/db/db.h"

#include <QLocale>
#include <compare>

namespace platform::db::detail {

namespace {

enum class Kind { Null, Number, Text, Binary };

Kind kindOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Kind::Null;
  switch (v.typeId()) {
    case QMetaType::QString: return Kind::Text;
    case QMetaType::QByteArray: return Kind::Binary;
    default: return Kind::Number;
  }
}

bool isWhole(const QVariant& v) {
  return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
         v.typeId() == QMetaType::Bool;
}

int compareNumbers(const QVariant& a, const QVariant& b) {
  if (isWhole(a) && isWhole(b)) {
    const auto order = a.toLongLong() <=> b.toLongLong();
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  const double x = a.toDouble(), y = b.toDouble();
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

QVariant sortKey(const QVariant& cell) {
  return kindOf(cell) == Kind::Text ? QVariant(foldCase(cell.toString())) : cell;
}

int compareSortKeys(const QVariant& a, const QVariant& b) {
  const Kind ka = kindOf(a), kb = kindOf(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  switch (ka) {
    case Kind::Null: return 0;
    case Kind::Number: return compareNumbers(a, b);
    case Kind::Text: {
      const int c = a.toString().compare(b.toString());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case Kind::Binary: {
      const int c = a.toByteArray().compare(b.toByteArray());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
  return 0;
}

bool cellMatches(const QVariant& cell, const QVariant& wanted) {
  const Kind kc = kindOf(cell), kw = kindOf(wanted);
  if (kc == Kind::Null || kw == Kind::Null) return kc == kw;
  if (kc == Kind::Number) {
    if (kw == Kind::Number) return compareNumbers(cell, wanted) == 0;
    bool ok = false;
    const double number = QLocale::c().toDouble(wanted.toString().trimmed(), &ok);
    return ok && compareNumbers(cell, number) == 0;
  }
  if (kc == Kind::Binary) return kw == Kind::Binary && cell.toByteArray() == wanted.toByteArray();
  return foldCase(cell.toString()) == foldCase(wanted.toString());
}

}  // namespace platform::db::detail
