// The target's key set and batched inserts of one table copy.
#include "pelvar/update/row_copy.h"

#include <algorithm>

#include "pelvar/update/sql_statements.h"

namespace pelvar::update {

namespace {

constexpr std::size_t kMostRowsPerStatement = 200;
// A failed INSERT of many rows is reported with this many of them, and the count of the rest.
constexpr std::size_t kRowsReported = 5;
constexpr std::size_t kMostParametersPerStatement = 999;  // SQLite's smallest limit

std::size_t RowsPerStatement(const MrvDatabase& target, std::size_t parametersPerRow) {
  if (!target.Dialect().HasMultiRowValues()) return 1;
  return std::clamp<std::size_t>(kMostParametersPerStatement / std::max<std::size_t>(parametersPerRow, 1), 1,
                                 kMostRowsPerStatement);
}

// Runs a prepared statement with the parameters bound to the given values.
Outcome RunWith(OdbcStatement& statement, const std::vector<const ColumnDefinition*>& values) {
  BindParameters(statement.Handle(), values);
  return statement.ExecuteSearched();
}

}  // namespace

TargetKeys::TargetKeys(MrvDatabase& target, const TableDefinition& source, const TableDefinition& targetDefinition) {
  TableDefinition keys(targetDefinition.GetName());
  for (int i = 0; i < targetDefinition.Count(); ++i) {
    const ColumnDefinition& column = targetDefinition.Column(i);
    if (!column.IsKey()) continue;
    const ColumnDefinition* sourceColumn = source.FindMatching(column);
    if (!sourceColumn) return;
    sourceKeys_.push_back(sourceColumn);
    keys.AddColumn(column.GetName(), column.SqlType(), column.Size());
  }
  if (sourceKeys_.empty()) return;
  OdbcStatement select(target.ConnectionHandle());
  if (!Succeeded(select.ExecDirect(BuildSelectSql(keys, target.Dialect())))) return;
  keys.BindColumns(select.Handle());
  std::vector<const ColumnDefinition*> keyColumns;
  for (int i = 0; i < keys.Count(); ++i) keyColumns.push_back(&keys.Column(i));
  while (Succeeded(select.Fetch())) {
    keys.AfterFetch();
    keys_.insert(Key(keyColumns));
  }
  usable_ = true;
}

std::string TargetKeys::Key(const std::vector<const ColumnDefinition*>& columns) {
  std::string key;
  for (const ColumnDefinition* column : columns) {
    const std::string_view bytes = column->ValueBytes();
    key.push_back(column->IsNull() ? 'n' : 'v');
    key.append(std::to_string(bytes.size())).push_back(':');
    key.append(bytes);
  }
  return key;
}

void QueuedRows::Add(const std::vector<const ColumnDefinition*>& columns) {
  if (used_ == 0) columns_ = columns;
  if (used_ == rows_.size()) rows_.emplace_back();
  auto& row = rows_[used_++];
  row.resize(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A copy keeps its buffer from row to row while the column it copies stays alike.
    if (!row[i] || row[i]->SqlType() != columns[i]->SqlType() || row[i]->Size() != columns[i]->Size())
      row[i] = std::make_unique<ColumnDefinition>(*columns[i]);
    row[i]->CopyValueFrom(*columns[i]);
  }
}

std::vector<const ColumnDefinition*> QueuedRows::Row(std::size_t r) const {
  std::vector<const ColumnDefinition*> values;
  for (std::size_t i = 0; i < columns_.size(); ++i) values.push_back(rows_[r][i].get());
  return values;
}

bool InsertBatch::Add(const PreparedStatements::Entry& insert) {
  if (rows_.Count() == 0) {
    single_ = insert.built;
    capacity_ = RowsPerStatement(target_, single_.parameters.size());
  }
  rows_.Add(insert.built.parameters);  // every shape inserts the same columns in the same order,
                                       // so the rows' values are taken by position
  return rows_.Count() < capacity_ || Flush();
}

MrvString InsertBatch::RowsText(std::size_t rows) const {
  // "INSERT INTO t (..) VALUES (?,..);" becomes "... VALUES (?,..),(?,..),...;"
  const std::u16string_view single = single_.text.View();
  const std::size_t valuesAt = single.find(u" VALUES (") + 8;
  const std::u16string_view tuple = single.substr(valuesAt, single.size() - valuesAt - 1);
  std::u16string text(single.substr(0, valuesAt));
  for (std::size_t r = 0; r < rows; ++r) text.append(r > 0 ? u"," : u"").append(tuple);
  return MrvString(text + u";");
}

MrvString InsertBatch::ReportedRows() const {
  const std::size_t count = rows_.Count();
  const std::size_t shown = std::min(count, kRowsReported);
  BuiltStatement first{RowsText(shown), {}};
  for (std::size_t r = 0; r < shown; ++r) {
    const auto values = rows_.Row(r);
    first.parameters.insert(first.parameters.end(), values.begin(), values.end());
  }
  const MrvString text = WithValues(first);
  if (shown == count) return text;
  return text.Left(text.Length() - 1) +
         MrvString().Format(u" \u2026 and %d more rows", static_cast<long long>(count - shown));
}

InsertBatch::Insert& InsertBatch::Prepared(std::size_t rows) {
  Insert& insert = prepared_[rows];
  if (insert.statement) return insert;
  insert.text = RowsText(rows);
  insert.statement = std::make_unique<OdbcStatement>(target_.ConnectionHandle());
  insert.prepared = PrepareWrite(*insert.statement, insert.text, target_.Dialect()) != WriteForm::Unprepared;
  return insert;
}

bool InsertBatch::Flush() {
  const std::size_t count = rows_.Count();
  if (count == 0) return true;
  if (count == 1) return RunRowByRow();
  Insert& insert = Prepared(count);
  BuiltStatement all{insert.text, {}};
  for (std::size_t r = 0; r < count; ++r) {
    const auto values = rows_.Row(r);
    all.parameters.insert(all.parameters.end(), values.begin(), values.end());
  }
  if (insert.prepared && RunWith(*insert.statement, all.parameters) != Outcome::Failed) {
    rows_.Clear();
    return true;
  }
  // A constraint that one row breaks fails the whole statement, which SQLite undoes alone: the
  // rows are tried one by one to name that row. Any other failure (a full disk) may have ended
  // the transaction already, so nothing more runs.
  if (insert.prepared && !IsConstraintFailure(*insert.statement)) {
    ReportStatementFailure(ReportedRows(), *insert.statement);
    rows_.Clear();
    return false;
  }
  return RunRowByRow();
}

bool InsertBatch::RunRowByRow() {
  Insert& insert = Prepared(1);
  bool inserted = true;
  for (std::size_t r = 0; inserted && r < rows_.Count(); ++r) {
    const BuiltStatement row{insert.text, rows_.Row(r)};
    if (!insert.prepared || RunWith(*insert.statement, row.parameters) == Outcome::Failed) {
      ReportStatementFailure(WithValues(row), *insert.statement);
      inserted = false;
    }
  }
  rows_.Clear();
  return inserted;
}

}  // namespace pelvar::update
