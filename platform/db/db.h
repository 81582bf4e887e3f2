// The database layer: an ADO-like connection and static client-side recordset over SQLite,
// for the host's and the programs' database files (which keep their Jet names).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace platform::db {

// Every failure of this layer: a missing file, SQL that does not prepare, a locked or
// corrupt database, a refused table name. what() is readable by a user.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, int sqliteCode = 0);
  QString message() const { return QString::fromUtf8(what()); }
  int sqliteCode() const { return code_; }

 private:
  int code_;
};

// ADO DataTypeEnum codes, derived from a column's declared type.
enum AdoType : int {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
  adDate = 7, adBoolean = 11, adUnsignedTinyInt = 17, adBigInt = 20, adLongVarBinary = 205,
  adVarWChar = 202, adLongVarWChar = 203,
};
AdoType adoTypeFromDeclared(const QString& declaredType);

// The file a connection string names: the text after "Data Source=" or "DBQ=" up to ";"
// (quotes removed); empty when neither is present.
QString databasePathFromConnectionString(const QString& connectionString);

// Quotes an identifier for SQL ("a""b"); for table names from outside, check them first with
// Connection::requireTable.
QString quoteIdentifier(const QString& name);

class Connection {
 public:
  // Opens the file named by a Jet-style connection string or a plain path. A missing file is
  // refused (DbError), never created. WAL journal and a busy timeout are set.
  explicit Connection(const QString& connectionStringOrPath);
  // Creates a new empty database file (DbError when it exists already).
  static Connection create(const std::filesystem::path& file);
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::filesystem::path& file() const { return file_; }
  sqlite3* handle() const { return db_; }

  // Runs one statement with bound parameters; returns the number of changed rows.
  int execute(const QString& sql, const QVariantList& params = {});
  // Runs several statements without parameters (schema scripts).
  void executeScript(const QString& sql);
  // First column of the first row, or an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});

  void begin();
  void commit();
  void rollback();

  // User tables (never sqlite_* ones), in the order the schema lists them.
  QStringList tableNames() const;
  QStringList columnNames(const QString& table) const;
  // Case-insensitive lookup; returns the name as the schema writes it, empty when absent.
  QString findTable(const QString& name) const;
  // As findTable, but throws DbError("no table ...") when the table is absent.
  QString requireTable(const QString& name) const;

 private:
  Connection() = default;
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

enum class LockType { ReadOnly, Optimistic };

// Raised by a beforeEdit handler to refuse an edit quietly.
class EditRefused : public std::exception {
 public:
  const char* what() const noexcept override { return "edit refused"; }
};

// A static client-side result set. Rows are read at open; edits are written back to the
// source table by rowid when posted (Optimistic only, single-table selects).
class Recordset {
 public:
  Recordset(Connection& connection, const QString& sql, const QVariantList& params = {},
            LockType lock = LockType::ReadOnly);
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;

  // Navigation over the visible rows (after sort and filter).
  int recordCount() const;
  bool eof() const;
  bool bof() const;
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  int position() const;  // 0-based index among visible rows; -1 when eof/bof
  void setPosition(int index);

  int fieldCount() const;
  QString fieldName(int index) const;
  AdoType fieldType(int index) const;
  int fieldIndex(const QString& name) const;  // ignoring case; -1 when absent

  // The current row's value by field name ignoring case; DbError for an unknown name or no row.
  QVariant value(const QString& field) const;
  QVariant value(int index) const;
  QString text(const QString& field) const;  // Null as ""
  // Sets a value of the row being edited or appended (edit() is implied as in ADO).
  void setValue(const QString& field, const QVariant& value);

  // Moves to the first visible row whose field equals value (texts ignoring case, Cyrillic
  // included); returns false and leaves the position when none does.
  bool locate(const QString& field, const QVariant& value);

  // Client-side sort: "a, b DESC"; empty restores the read order.
  void sort(const QString& orderBy);
  // Client-side filter; an empty function shows all rows.
  void setFilter(std::function<bool(const Recordset&)> keep);

  void edit();
  void addNew();
  void post();          // writes the edited or appended row (update by rowid / insert)
  void cancel();        // drops pending changes
  void deleteCurrent(); // deletes the current row from the table and the set
  bool editing() const;

  // Events: beforeEdit may throw EditRefused; afterPost runs after a successful post.
  std::function<void(Recordset&)> beforeEdit;
  std::function<void(Recordset&)> afterPost;

 private:
  struct Data;
  std::unique_ptr<Data> d;
};

// Compacts a database file: VACUUM INTO a temporary file in the same folder, then an atomic
// rename over the original. On any failure the original stays untouched and DbError is thrown.
void compactDatabase(const std::filesystem::path& file);

// Lower-casing that covers Cyrillic; the same rule the SQL function ulower() applies.
QString foldCase(const QString& text);

}  // namespace platform::db
