// Prepared statements kept for reuse: bind, run, reset, run again.
#include "platform/db/prepared_statement.h"

#include "platform/db/statement.h"

namespace platform::db {

PreparedStatement::PreparedStatement(Connection& connection, const QString& sql)
    : statement_(std::make_unique<detail::Statement>(detail::handleOf(connection), sql)) {}

PreparedStatement::~PreparedStatement() = default;
PreparedStatement::PreparedStatement(PreparedStatement&&) noexcept = default;
PreparedStatement& PreparedStatement::operator=(PreparedStatement&&) noexcept = default;

int PreparedStatement::parameterCount() const { return statement_->parameterCount(); }

void PreparedStatement::bind(int index, const QVariant& value) {
  if (index < 1 || index > parameterCount())
    throw DbError(QStringLiteral("cannot bind parameter %1 of \"%2\": it takes %3 parameters")
                      .arg(index)
                      .arg(statement_->sql())
                      .arg(parameterCount()));
  statement_->bind(index, value);
}

void PreparedStatement::bind(const QVariantList& params) { statement_->bind(params); }

int PreparedStatement::execute() {
  // Reset also after a failure, so that the next run starts afresh.
  struct ResetAfter {
    detail::Statement& s;
    ~ResetAfter() { s.reset(); }
  } resetAfter{*statement_};
  return statement_->run();
}

int PreparedStatement::execute(const QVariantList& params) {
  bind(params);
  return execute();
}

int PreparedStatement::execute(const Reader& row, const QList<int>& columns) {
  if (columns.size() != parameterCount())
    throw DbError(QStringLiteral("cannot run \"%1\" with %2 cells: it takes %3 parameters")
                      .arg(statement_->sql()).arg(columns.size()).arg(parameterCount()));
  for (int i = 0; i < columns.size(); ++i) {
    const int rc = sqlite3_bind_value(statement_->get(), i + 1, sqlite3_column_value(row.cell(columns[i]), columns[i]));
    if (rc != SQLITE_OK) detail::throwSqlite(sqlite3_db_handle(statement_->get()), rc, QStringLiteral("cannot bind a cell"));
  }
  return execute();
}

Reader PreparedStatement::query() { return Reader(*statement_); }

Reader PreparedStatement::query(const QVariantList& params) {
  bind(params);
  return query();
}

}  // namespace platform::db
