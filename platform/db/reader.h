// A forward-only, read-only pass over the rows of a select, for loading many rows at once.
#pragma once

#include "platform/db/db.h"

#include <QByteArrayView>
#include <QHash>

struct sqlite3_stmt;

namespace platform::db {

namespace detail {
class Statement;
// Deletes the statement a Reader owns, or resets one it borrowed from a PreparedStatement.
struct ReleaseStatement {
  bool owned = true;
  void operator()(Statement* statement) const;
};
}  // namespace detail

// Steps a prepared select and reads the current row's cells straight from SQLite: nothing is
// kept, so a load pays only for the values it takes. Where a Recordset suits screens that
// move, sort and edit, a Reader suits reading a table once into the program's own records.
// The Connection must stay open while the reader lives.
//
//   Reader rows(connection, "SELECT Name, Qty FROM Parts WHERE Kind = ?", {kind});
//   const int name = rows.columnIndex("name");
//   while (rows.next()) parts.append({rows.text(name), rows.integer(1)});
//
// Reading a cell before the first next(), after next() returned false, or by an index out of
// range is a DbError. PreparedStatement::query() gives readers over a statement that is kept
// for the next run.
class Reader {
 public:
  // Prepares the select and binds its parameters as Connection::execute does; DbError when
  // the SQL does not prepare or the number of parameters is wrong.
  Reader(Connection& connection, const QString& sql, const QVariantList& params = {});
  ~Reader();
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;

  // Moves to the next row: false when there is none left. DbError when reading fails.
  bool next();

  int columnCount() const { return columnCount_; }
  QString columnName(int index) const;
  // The first column of that name ignoring case (Cyrillic too); -1 when absent.
  int columnIndex(const QString& name) const;

  bool isNull(int index) const;
  // Numbers as SQLite converts them: Null is 0, a real is cut towards zero for integer(), a
  // text is read up to what is no number.
  qint64 integer(int index) const;
  double real(int index) const;
  // As value(index).toString(): Null is a null QString, numbers in their shortest form.
  QString text(int index) const;
  // The cell's bytes as SQLite gives them (a text in UTF-8), valid until the next call on
  // this reader: for tests on a cell without making a QString of it. Empty for Null.
  QByteArrayView utf8(int index) const;
  // As Recordset::value: Null as an invalid QVariant, qlonglong, double, QString, QByteArray.
  QVariant value(int index) const;

 private:
  friend class PreparedStatement;
  explicit Reader(detail::Statement& borrowed);
  sqlite3_stmt* cell(int index) const;  // the statement, once the index and row are checked

  std::unique_ptr<detail::Statement, detail::ReleaseStatement> statement_;
  int columnCount_ = 0;
  bool onRow_ = false;
  bool done_ = false;  // past the last row, or failed: stepping again would rerun the select
  mutable QHash<QString, int> columnByFoldedName_;  // built by the first columnIndex()
};

}  // namespace platform::db
