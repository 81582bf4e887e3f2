// Helpers of copying a patch table's rows into a product table: the set of keys the target
// holds (so that a new row goes straight to INSERT), new rows inserted many to a statement, and
// rows of held keys updated many to a statement.
#pragma once

#include <map>
#include <memory>
#include <optional>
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
  bool RunRowByRow();

  MrvDatabase& target_;
  BuiltStatement single_;  // the INSERT of one row, as built for the first queued row
  std::size_t capacity_ = 1;
  QueuedRows rows_;
  std::map<std::size_t, std::unique_ptr<OdbcStatement>> prepared_;  // by number of rows
};

// Rows whose key the target holds, updated many to a statement where the driver allows it. The
// driver parses every statement again each time it runs one, so one statement for many rows
// saves most of that parsing. A batch holds rows of one shape with distinct keys, so that each
// row updates its own record as it would alone. When the statement fails on a constraint or does
// not touch exactly one record per row, the rows are run again one by one as single UPDATEs
// (writing the same values twice changes nothing), each followed by its INSERT when it matched
// no record or broke a constraint; the first other failure ends the copy.
class UpdateBatch {
 public:
  UpdateBatch(MrvDatabase& target, const TableDefinition& source, const TableDefinition& targetDefinition)
      : target_(target), source_(source), targetDefinition_(targetDefinition) {}
  // Queues the current row, of the given shape and key, with the statements of its shape; false
  // when a statement failed.
  bool Add(const PreparedStatements::Entry& update, const PreparedStatements::Entry& insert, const std::string& shape,
           const std::string& key);
  bool Flush();

 private:
  bool RunRowByRow();
  void Clear();

  MrvDatabase& target_;
  const TableDefinition& source_;
  const TableDefinition& targetDefinition_;
  std::string shape_;
  BuiltStatement update_, insert_;  // the single statements of the queued rows' shape
  std::optional<BatchUpdateSql> batch_;
  std::size_t capacity_ = 1;
  QueuedRows updateRows_, insertRows_;
  std::unordered_set<std::string> keys_;
  std::map<std::size_t, std::unique_ptr<OdbcStatement>> prepared_;  // of this shape, by number of rows
};

}  // namespace pelvar::update
