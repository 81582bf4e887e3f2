// The "UpdateTable" of a patch database: which of its tables go into which product database,
// and how; table names written as patterns expand into one row per pair of matching tables.
#pragma once

#include "pelvar/growable_arrays.h"
#include "pelvar/mrv_string.h"

namespace pelvar::update {

class MrvDatabase;

struct UpdateTableRow {
  MrvString databaseName;
  MrvString sourceTable;
  MrvString targetTable;
  bool deleteRecords = false;
  bool recreate = false;
  bool createIfMissing = false;
};

using UpdateTableRows = GrowableArray<UpdateTableRow>;

class UpdateTable {
 public:
  // Reads the rows of the patch in ID order (from the language table when Info names one).
  explicit UpdateTable(MrvDatabase& patch);
  explicit UpdateTable(UpdateTableRows rows) : rows_(std::move(rows)) {}
  virtual ~UpdateTable() = default;

  const UpdateTableRows& Rows() const { return rows_; }

  // The rows meant for the target: those for "InfoTableRelations" first (last ID first),
  // then the others in ID order, patterns expanded against the two databases' tables.
  UpdateTableRows SelectRows(MrvDatabase& patch, MrvDatabase& target) const;

  static void ExpandRow(const UpdateTableRow& row, MrvDatabase& patch, MrvDatabase& target, UpdateTableRows& result);
  // The names of the tables that a pattern "prefix*suffix" matches (ignoring case); empty when
  // the name is no pattern (no "*", or "*" first).
  static StringArray ExpandTableName(const MrvString& pattern, MrvDatabase& database);

 private:
  UpdateTableRows rows_;
};

}  // namespace pelvar::update
