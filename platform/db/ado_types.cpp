// ADO field type codes from the type words a column was declared with.
#include "platform/db/db.h"

#include <QHash>

namespace platform::db {

AdoType adoTypeFromDeclared(const QString& declaredType) {
  static const QHash<QString, AdoType> byWord = {
      {"INTEGER", adInteger},         {"INT", adInteger},          {"LONG", adInteger},
      {"COUNTER", adInteger},         {"AUTOINCREMENT", adInteger}, {"BIGINT", adBigInt},
      {"SMALLINT", adSmallInt},       {"SHORT", adSmallInt},       {"BYTE", adUnsignedTinyInt},
      {"TINYINT", adUnsignedTinyInt}, {"REAL", adDouble},          {"FLOAT", adDouble},
      {"DOUBLE", adDouble},           {"SINGLE", adSingle},        {"CURRENCY", adCurrency},
      {"MONEY", adCurrency},          {"DATE", adDate},            {"DATETIME", adDate},
      {"TIMESTAMP", adDate},          {"BIT", adBoolean},          {"BOOLEAN", adBoolean},
      {"YESNO", adBoolean},           {"LOGICAL", adBoolean},      {"TEXT", adVarWChar},
      {"VARCHAR", adVarWChar},        {"CHAR", adVarWChar},        {"NVARCHAR", adVarWChar},
      {"NCHAR", adVarWChar},          {"MEMO", adLongVarWChar},    {"LONGTEXT", adLongVarWChar},
      {"LONGCHAR", adLongVarWChar},   {"BLOB", adLongVarBinary},   {"LONGBINARY", adLongVarBinary},
      {"OLEOBJECT", adLongVarBinary},
  };
  const QString upper = declaredType.trimmed().toUpper();
  if (upper.isEmpty()) return adEmpty;
  // The first word names the type: "VARCHAR(50)", "DOUBLE PRECISION", "INTEGER PRIMARY KEY".
  qsizetype end = 0;
  while (end < upper.size() && upper[end].isLetter()) ++end;
  if (const auto it = byWord.constFind(upper.left(end)); it != byWord.constEnd()) return *it;
  // Other words follow SQLite's affinity rules, so "UNSIGNED BIG INT" or "NUMERIC" still map.
  if (upper.contains(QLatin1String("INT"))) return adInteger;
  if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
      upper.contains(QLatin1String("TEXT")))
    return adVarWChar;
  if (upper.contains(QLatin1String("BLOB"))) return adLongVarBinary;
  return adDouble;
}

}  // namespace platform::db
