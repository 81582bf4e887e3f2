// The forward-only reader: a prepared select stepped row by row, cells read from SQLite.
#include "platform/db/reader.h"

#include "platform/db/statement.h"

namespace platform::db {

void detail::ReleaseStatement::operator()(Statement* statement) const {
  if (owned) delete statement;
  else statement->reset();
}

Reader::Reader(Connection& connection, const QString& sql, const QVariantList& params)
    : statement_(new detail::Statement(detail::handleOf(connection), sql)) {
  statement_->bind(params);
  columnCount_ = statement_->columnCount();
}

Reader::Reader(detail::Statement& borrowed)
    : statement_(&borrowed, detail::ReleaseStatement{false}), columnCount_(statement_->columnCount()) {}

Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

bool Reader::next() {
  if (done_) return false;
  onRow_ = false;
  done_ = true;  // also when the step fails: a failed select is not run again
  onRow_ = statement_->step();
  done_ = !onRow_;
  return onRow_;
}

QString Reader::columnName(int index) const {
  if (index < 0 || index >= columnCount_)
    throw DbError(QStringLiteral("cannot name column %1: the select has %2 columns")
                      .arg(index).arg(columnCount_));
  return QString::fromUtf8(sqlite3_column_name(statement_->get(), index));
}

int Reader::columnIndex(const QString& name) const {
  // Built at the first lookup: a reader run many times by index pays nothing for it.
  if (columnByFoldedName_.isEmpty())
    for (int i = columnCount_ - 1; i >= 0; --i)  // the first of equal names wins
      columnByFoldedName_.insert(foldCase(columnName(i)), i);
  return columnByFoldedName_.value(foldCase(name), -1);
}

sqlite3_stmt* Reader::cell(int index) const {
  if (index < 0 || index >= columnCount_)
    throw DbError(QStringLiteral("cannot read column %1: the select has %2 columns")
                      .arg(index).arg(columnCount_));
  if (!onRow_)
    throw DbError(QStringLiteral("cannot read column \"%1\": there is no current row")
                      .arg(columnName(index)));
  return statement_->get();
}

bool Reader::isNull(int index) const {
  return sqlite3_column_type(cell(index), index) == SQLITE_NULL;
}

qint64 Reader::integer(int index) const { return sqlite3_column_int64(cell(index), index); }

double Reader::real(int index) const { return sqlite3_column_double(cell(index), index); }

QString Reader::text(int index) const {
  sqlite3_stmt* stmt = cell(index);
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL: return QString();
    case SQLITE_TEXT: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      return QString::fromUtf8(data, sqlite3_column_bytes(stmt, index));
    }
    default: return detail::columnValue(stmt, index).toString();
  }
}

QByteArrayView Reader::utf8(int index) const {
  sqlite3_stmt* stmt = cell(index);
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
  return QByteArrayView(data, data ? sqlite3_column_bytes(stmt, index) : 0);
}

QVariant Reader::value(int index) const { return detail::columnValue(cell(index), index); }

}  // namespace platform::db
