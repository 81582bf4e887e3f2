// Prepared statements kept for reuse: bind, run, reset, run again.
#include "platform/db/prepared_statement.h"

#include "platform/db/statement.h"

#include <QStringEncoder>

namespace platform::db {

// Holds one compiled statement and drives it through repeated runs: the bind methods put values
// into its parameters, execute steps it to the end and resets it, and query hands the same
// statement to a Reader. Bindings outlive a run, so a caller renews only what changes. Failures
// reported by SQLite while binding are turned into exceptions.
PreparedStatement::PreparedStatement(Connection& connection, const QString& sql)
    : statement_(std::make_unique<detail::Statement>(detail::handleOf(connection), sql)) {}

// Defaulted here, where statement.h is included, because unique_ptr needs the complete type to
// delete it.
PreparedStatement::~PreparedStatement() = default;
// The object moved from is left with a null statement_, which the other methods dereference: it
// may only be assigned to or destroyed.
PreparedStatement::PreparedStatement(PreparedStatement&&) noexcept = default;
PreparedStatement& PreparedStatement::operator=(PreparedStatement&&) noexcept = default;

int PreparedStatement::parameterCount() const { return statement_->parameterCount(); }

namespace {

void requireParameter(const detail::Statement& statement, int index) {
  // SQLite counts parameters from 1: with two of them, 0 and 3 throw.
  if (index < 1 || index > statement.parameterCount())
    throw DbError(QStringLiteral("cannot bind parameter %1 of \"%2\": it takes %3 parameters")
                      .arg(index)
                      .arg(statement.sql())
                      .arg(statement.parameterCount()));
}

}  // namespace

void PreparedStatement::bind(int index, const QVariant& value) {
  requireParameter(*statement_, index);
  statement_->bind(index, value);
}

void PreparedStatement::bind(const QVariantList& params) { statement_->bind(params); }

void PreparedStatement::bindText(int index, const QString& text) {
  sqlite3_stmt* stmt = statement_->get();
  int rc = SQLITE_OK;
  // Only a null QString becomes Null; an empty one is bound as a text of length zero.
  if (text.isNull()) {
    rc = sqlite3_bind_null(stmt, index);
  } else {
    // UTF-8 takes at most three bytes per UTF-16 unit; SQLite owns the buffer from here on
    // (and frees it itself when binding fails).
    char* buffer = static_cast<char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(text.size()) * 3 + 1));
    // The extra byte in the request matters for an empty text: sqlite3_malloc64 returns null for
    // zero bytes, which would be taken here for lack of memory.
    if (!buffer) throw DbError(QStringLiteral("cannot bind a text: out of memory"));
    char* end = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(buffer, text);
    // The length is what the encoder wrote, not what was allocated: "é" gets 4 bytes and uses 2.
    // With an explicit length no terminator is needed.
    rc = sqlite3_bind_text64(stmt, index, buffer, static_cast<sqlite3_uint64>(end - buffer), sqlite3_free, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) detail::throwSqlite(sqlite3_db_handle(stmt), rc, QStringLiteral("cannot bind parameter %1").arg(index));
}

int PreparedStatement::execute() {
  // Reset also after a failure, so that the next run starts afresh.
  struct ResetAfter {
    detail::Statement& s;
    // Runs after the returned count is computed, and also while an exception leaves execute.
    ~ResetAfter() { s.reset(); }
  } resetAfter{*statement_};
  return statement_->run();
}

int PreparedStatement::execute(const QVariantList& params) {
  bind(params);
  return execute();
}

int PreparedStatement::execute(const Reader& row, const QList<int>& columns) {
  // Checked before anything is bound, so no parameter can silently keep its value from the
  // previous row.
  if (columns.size() != parameterCount())
    throw DbError(QStringLiteral("cannot run \"%1\" with %2 cells: it takes %3 parameters")
                      .arg(statement_->sql()).arg(columns.size()).arg(parameterCount()));
  // Columns count from 0 and parameters from 1: columns {2, 0} put cell 2 into parameter 1 and
  // cell 0 into parameter 2.
  for (int i = 0; i < columns.size(); ++i) bindColumn(i + 1, row, columns[i]);
  return execute();
}

void PreparedStatement::bindColumn(int index, const Reader& row, int column) {
  requireParameter(*statement_, index);
  // sqlite3_column_value gives an unprotected value, which may be passed straight on to
  // sqlite3_bind_value but not read with the sqlite3_value functions here.
  const int rc = sqlite3_bind_value(statement_->get(), index, sqlite3_column_value(row.cell(column), column));
  if (rc != SQLITE_OK) detail::throwSqlite(sqlite3_db_handle(statement_->get()), rc, QStringLiteral("cannot bind a cell"));
}

namespace {

// SQLite refuses a parameter out of range itself (SQLITE_RANGE): bulk writes pay no extra check.
void bindUtf8As(const detail::Statement& statement, int index, QByteArrayView utf8, sqlite3_destructor_type keep) {
  sqlite3_stmt* stmt = statement.get();
  // Null hangs on the pointer, not the length: a view with data and size 0 binds an empty text.
  const int rc = utf8.data() ? sqlite3_bind_text64(stmt, index, utf8.data(), static_cast<sqlite3_uint64>(utf8.size()), keep, SQLITE_UTF8)
                             : sqlite3_bind_null(stmt, index);
  if (rc != SQLITE_OK) detail::throwSqlite(sqlite3_db_handle(stmt), rc, QStringLiteral("cannot bind parameter %1").arg(index));
}

}  // namespace

void PreparedStatement::bindUtf8(int index, QByteArrayView utf8) { bindUtf8As(*statement_, index, utf8, SQLITE_TRANSIENT); }

// SQLite keeps only the pointer, and a reset does not drop it: another run without a new binding
// reads the same buffer again.
void PreparedStatement::bindUtf8Kept(int index, QByteArrayView utf8) { bindUtf8As(*statement_, index, utf8, SQLITE_STATIC); }

void PreparedStatement::bindInteger(int index, qint64 value) {
  sqlite3_stmt* stmt = statement_->get();
  const int rc = sqlite3_bind_int64(stmt, index, value);
  if (rc != SQLITE_OK) detail::throwSqlite(sqlite3_db_handle(stmt), rc, QStringLiteral("cannot bind parameter %1").arg(index));
}

// Needed because a reset alone leaves the old values bound.
void PreparedStatement::clearBindings() { sqlite3_clear_bindings(statement_->get()); }

Reader PreparedStatement::query() { return Reader(*statement_); }

Reader PreparedStatement::query(const QVariantList& params) {
  // Binding comes before the first step, since SQLite refuses to bind to a statement that is
  // stepped and not yet reset.
  bind(params);
  return query();
}

}  // namespace platform::db
