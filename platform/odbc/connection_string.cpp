// The connect adapter between host connection strings and the SQLite3 ODBC driver.
#include "platform/odbc/connection_string.h"

#include <clocale>
#include <filesystem>
#include <vector>

#include <QFile>
#include <QString>

#include "common/hostpath.h"
#include "platform/db/db.h"
#include "platform/odbc/driver_sqlite.h"

namespace platform::odbc {

namespace {

struct Attribute {
  std::u16string key;
  std::u16string value;
};

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "key=value;key={value;with;semicolons};..." in order; blanks around keys are dropped.
std::vector<Attribute> parseAttributes(std::u16string_view text) {
  std::vector<Attribute> attributes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t equals = text.find(u'=', pos);
    if (equals == std::u16string_view::npos) break;
    Attribute attribute;
    attribute.key = std::u16string(text.substr(pos, equals - pos));
    while (!attribute.key.empty() && attribute.key.front() == u' ') attribute.key.erase(0, 1);
    while (!attribute.key.empty() && attribute.key.back() == u' ') attribute.key.pop_back();
    const std::size_t start = equals + 1;
    std::size_t end;
    if (start < text.size() && text[start] == u'{') {
      const std::size_t close = text.find(u'}', start + 1);
      attribute.value = std::u16string(text.substr(start + 1, close == std::u16string_view::npos ? close : close - start - 1));
      end = close == std::u16string_view::npos ? close : text.find(u';', close);
    } else {
      end = text.find(u';', start);
      attribute.value = std::u16string(text.substr(start, end == std::u16string_view::npos ? end : end - start));
    }
    attributes.push_back(std::move(attribute));
    if (end == std::u16string_view::npos) break;
    pos = end + 1;
  }
  return attributes;
}

const Attribute* find(const std::vector<Attribute>& attributes, std::u16string_view key) {
  for (const Attribute& a : attributes)
    if (equalsIgnoringCase(a.key, key)) return &a;
  return nullptr;
}

std::u16string toU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

}  // namespace

std::u16string sqliteDriver() {
  static const std::u16string driver = [] {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                                  "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                                  "/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so",
                                  "/usr/lib64/libsqlite3odbc.so", "/usr/lib/libsqlite3odbc.so"}) {
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) return toU16(QString::fromUtf8(candidate));
    }
    return std::u16string(u"{SQLite3}");
  }();
  return driver;
}

DriverConnection adaptConnectionString(std::u16string_view hostConnectionString) {
  const std::vector<Attribute> attributes = parseAttributes(hostConnectionString);
  const Attribute* file = find(attributes, u"DBQ");
  const Attribute* driver = find(attributes, u"DRIVER");
  if (!file) {
    const bool sqlite = driver && QString::fromUtf16(driver->value.data(), static_cast<qsizetype>(driver->value.size()))
                                      .contains(QStringLiteral("sqlite"), Qt::CaseInsensitive);
    return {std::u16string(hostConnectionString), sqlite ? DriverFamily::Sqlite3 : DriverFamily::Access, {}, {}};
  }
  const QString hostPath = QString::fromUtf16(file->value.data(), static_cast<qsizetype>(file->value.size()));
  const QString resolved = hostPath.isEmpty() ? QString() : common::hostpath::resolveCaseInsensitive(hostPath);
  const std::u16string path = toU16(resolved);
  // The driver has no quoting for its attribute values: a file whose path holds ";" cannot be
  // named to it, and must not be mistaken for a shorter path.
  if (path.find(u';') != std::u16string::npos)
    return {std::u16string(), DriverFamily::Sqlite3, path, u"the driver cannot be given a path that holds \";\""};
  if (const QString refusal = platform::db::existingDatabaseRefusal(QFile::encodeName(resolved).toStdString()); !refusal.isEmpty())
    return {std::u16string(), DriverFamily::Sqlite3, path, toU16(refusal)};
  std::u16string adapted = u"Driver=" + sqliteDriver() + u";Database=" + path + u";NoCreat=1;StepAPI=1;Timeout=" +
                           toU16(QString::number(DriverSqlite::lockWait().count())) + u";SyncPragma=EXTRA";
  return {std::move(adapted), DriverFamily::Sqlite3, path, {}};
}

void prepareProcess() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  platform::db::openOnlyRegularFiles();
}

}  // namespace platform::odbc
