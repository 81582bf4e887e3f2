// A statement prepared once and run many times with new bindings: bulk writes and repeated
// lookups pay for parsing the SQL only once.
#pragma once

#include "platform/db/reader.h"

namespace platform::db {

// Parameters are bound as Connection::execute binds them (True = -1, text as UTF-8, ...) and
// keep their values between runs until they are bound again.
//
//   PreparedStatement insert(own, "INSERT INTO dwgmarks (name) VALUES (?)");
//   for (const QString& name : names) insert.execute({name});
//
// The Connection must stay open while the statement lives; a Reader from query() must be
// gone before the statement runs again or is destroyed.
class PreparedStatement {
 public:
  // DbError when the SQL does not prepare or holds more than one statement.
  PreparedStatement(Connection& connection, const QString& sql);
  ~PreparedStatement();
  PreparedStatement(PreparedStatement&&) noexcept;
  PreparedStatement& operator=(PreparedStatement&&) noexcept;

  int parameterCount() const;
  // Sets parameter `index` (1-based, as "?" count in the SQL); DbError when out of range.
  void bind(int index, const QVariant& value);
  // Sets every parameter; DbError when the count differs from parameterCount().
  void bind(const QVariantList& params);
  // Sets parameter `index` to a text as bind() would (a null text as Null), encoded straight
  // into the buffer SQLite keeps: no second copy for bulk writes of many texts.
  void bindText(int index, const QString& text);

  // Runs to the end with the current bindings; returns the number of changed rows (0 for a
  // query). DbError when SQLite refuses; the statement may be run again afterwards.
  int execute();
  int execute(const QVariantList& params);
  // Runs with cells of the current row of another statement as the parameters, in the
  // order given, each bound as SQLite holds it (no conversion): copies rows at SQLite's pace.
  int execute(const Reader& row, const QList<int>& columns);

  // Steps a select with the current bindings, row by row, as a forward-only cursor.
  Reader query();
  Reader query(const QVariantList& params);

  // Pass-through binding, for copies that take some values as they are and compute others.
  // Sets parameter `index` to a cell of the current row of a Reader over another statement,
  // exactly as SQLite holds it (no conversion; the cell is copied, so the reader may move on).
  // DbError when the parameter or column is out of range or the reader has no current row.
  void bindColumn(int index, const Reader& row, int column);
  // Sets parameter `index` to a text already in UTF-8, copied (a view without data is Null):
  // no QString in between for texts read as Reader::utf8 gives them.
  void bindUtf8(int index, QByteArrayView utf8);
  // As bindUtf8 without the copy, for bulk writes from a buffer the caller fills per run: the
  // bytes must stay as they are until the statement has run or the parameter is bound again.
  void bindUtf8Kept(int index, QByteArrayView utf8);
  // Sets parameter `index` to a whole number, without a QVariant in between.
  void bindInteger(int index, qint64 value);
  // Sets every parameter to Null at once: for bulk writes that then bind only the cells
  // that hold something.
  void clearBindings();

 private:
  std::unique_ptr<detail::Statement> statement_;
};

}  // namespace platform::db
