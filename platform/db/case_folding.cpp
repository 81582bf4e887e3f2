// Case-insensitive text matching with Unicode rules, in C++ and as the SQL function ulower().
#include "platform/db/statement.h"

#include <algorithm>

namespace platform::db {

QString foldCase(const QString& text) {
  // Ids and names are nearly always plain ASCII: those are lowered here without the Unicode
  // tables, which cost more than the lookups the folded text serves.
  const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = begin + text.size();
  const char16_t* upper = end;
  for (const char16_t* p = begin; p != end; ++p) {
    if (*p >= 0x80) return text.toLower();
    if (upper == end && *p >= u'A' && *p <= u'Z') upper = p;
  }
  if (upper == end) return text;
  QString lowered = text;
  char16_t* out = reinterpret_cast<char16_t*>(lowered.data());
  for (qsizetype i = upper - begin; i < lowered.size(); ++i)
    if (out[i] >= u'A' && out[i] <= u'Z') out[i] = static_cast<char16_t>(out[i] + (u'a' - u'A'));
  return lowered;
}

QByteArrayView foldCaseUtf8(QByteArrayView utf8, QByteArray& buffer) {
  bool upper = false;
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) return buffer = foldCase(QString::fromUtf8(utf8)).toUtf8();
    upper = upper || (c >= 'A' && c <= 'Z');
  }
  if (!upper) return utf8;
  buffer.resize(utf8.size());
  std::transform(utf8.begin(), utf8.end(), buffer.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return buffer;
}

QByteArray foldCaseToUtf8(const QString& text) { return foldCase(text).toUtf8(); }

namespace detail {

namespace {

void ulower(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  QByteArray buffer;
  const QByteArrayView folded = foldCaseUtf8(QByteArrayView(text, sqlite3_value_bytes(args[0])), buffer);
  sqlite3_result_text64(context, folded.data(), static_cast<sqlite3_uint64>(folded.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

void registerCaseFolding(sqlite3* db) {
  const int rc = sqlite3_create_function_v2(
      db, "ulower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, ulower,
      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throwSqlite(db, rc, QStringLiteral("cannot register ulower()"));
}

}  // namespace detail
}  // namespace platform::db
