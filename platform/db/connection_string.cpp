// Jet and ODBC connection strings: which database file they name.
#include "platform/db/connection_string.h"

#include <QList>
#include <utility>

namespace platform::db {

namespace {

// "key=value;key=value": values may be quoted with " or ' or wrapped in {} as ODBC does (a
// doubled closing character stands for one), and may then hold ";".
QList<std::pair<QString, QString>> parsePairs(const QString& text) {
  QList<std::pair<QString, QString>> pairs;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const qsizetype eq = text.indexOf(QLatin1Char('='), i);
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
    if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {  // a part without "=": skipped
      if (semicolon < 0) break;
      i = semicolon + 1;
      continue;
    }
    const QString key = text.mid(i, eq - i).trimmed();
    i = eq + 1;
    while (i < n && text[i].isSpace()) ++i;
    QString value;
    const QChar open = i < n ? text[i] : QChar();
    if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('{')) {
      const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
      ++i;
      while (i < n) {
        if (text[i] == close) {
          if (i + 1 < n && text[i + 1] == close) {  // doubled: one literal character
            value += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      const qsizetype end = text.indexOf(QLatin1Char(';'), i);
      i = end < 0 ? n : end + 1;
    } else {
      const qsizetype end = text.indexOf(QLatin1Char(';'), i);
      value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
      i = end < 0 ? n : end + 1;
    }
    pairs.append({key, value});
  }
  return pairs;
}

bool isFileKey(const QString& key) {
  return key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("DBQ"), Qt::CaseInsensitive) == 0;
}

QString unquoted(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() >= 2 && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')) &&
      t.back() == t.front())
    return t.mid(1, t.size() - 2);
  return t;
}

}  // namespace

// The last file key wins, as the text after the last "DBQ=" names the file.
QString databasePathFromConnectionString(const QString& connectionString) {
  QString path;
  for (const auto& [key, value] : parsePairs(connectionString))
    if (isFileKey(key)) path = value;
  return path;
}

namespace detail {

QString databasePathFromConnectionStringOrPath(const QString& connectionStringOrPath) {
  const QString path = databasePathFromConnectionString(connectionStringOrPath);
  if (!path.isEmpty()) return path;
  // A connection string without a file key cannot be taken for a path: it has "key=...;".
  const bool looksLikePairs = connectionStringOrPath.contains(QLatin1Char(';')) &&
                              !parsePairs(connectionStringOrPath).isEmpty();
  if (looksLikePairs || unquoted(connectionStringOrPath).isEmpty())
    throw DbError(QStringLiteral("cannot open database: the connection string names no file "
                                 "(no \"Data Source=\" or \"DBQ=\")"));
  return unquoted(connectionStringOrPath);
}

}  // namespace detail
}  // namespace platform::db
