// Helpers of copying a patch table's rows into a product table: the set of keys the target
// holds (so that a new row goes straight to INSERT), and new rows inserted many to a statement.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "pelvar/update/mrv_database.h"
#include "pelvar/update/prepared_statements.h"

namespace pelvar::update {

// The key values of the target table's records, compared byte for byte; unusable when some
// target key column has no source column.
class TargetKeys {
 public:
  TargetKeys(MrvDatabase& target, const TableDefinition& source, const TableDefinition& targetDefinition);
  bool IsUsable() const { return usable_; }
  std::string CurrentKey() const { return Key(sourceKeys_); }
  // True when the target holds no record with this key; the key counts as held from then on
  // (the row is about to be inserted).
  bool AddIfNew(const std::string& key) { return keys_.insert(key).second; }

 private:
  static std::string Key(const std::vector<const ColumnDefinition*>& columns);

  bool usable_ = false;
  std::vector<const ColumnDefinition*> sourceKeys_;
  std::unordered_set<std::string> keys_;
};

// Copies of the values of queued rows, made while each row is the current one.
class QueuedRows {
 public:
  // Queues copies of the columns' current values (the same columns for every row until Clear).
  void Add(const std::vector<const ColumnDefinition*>& columns);
  std::size_t Count() const { return used_; }
  // The copies in row r, in the order of the columns queued.
  std::vector<const ColumnDefinition*> Row(std::size_t r) const;
  void Clear() { used_ = 0; }

 private:
  std::vector<const ColumnDefinition*> columns_;
  std::vector<std::vector<std::unique_ptr<ColumnDefinition>>> rows_;
  std::size_t used_ = 0;
};

// New rows inserted many to a statement where the driver allows it; a statement that fails on a
// constraint is run again row by row, so that the failing row is reported; the first failure
// ends the copy.
class InsertBatch {
 public:
  explicit InsertBatch(MrvDatabase& target) : target_(target) {}
  // Queues the current row with the values its INSERT takes; false when a statement failed.
  bool Add(const PreparedStatements::Entry& insert);
  bool Flush();

 private:
  // The INSERT of a number of rows: its text, for reports, and its statement, prepared on first
  // use (when that fails, the statement holds the driver's reason).
  struct Insert {
    MrvString text;
    std::unique_ptr<OdbcStatement> statement;
    bool prepared = false;
  };
  Insert& Prepared(std::size_t rows);
  // The INSERT of a number of rows, from the one-row INSERT.
  MrvString RowsText(std::size_t rows) const;
  // The INSERT of the queued rows as a report: the first rows with their values, and how many
  // more there are, so that a statement of hundreds of rows stays readable.
  MrvString ReportedRows() const;
  bool RunRowByRow();

  MrvDatabase& target_;
  BuiltStatement single_;  // the INSERT of one row, as built for the first queued row
  std::size_t capacity_ = 1;
  QueuedRows rows_;
  std::map<std::size_t, Insert> prepared_;  // by number of rows
};

}  // namespace pelvar::update
