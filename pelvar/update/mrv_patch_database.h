// A patch database: a database whose "UpdateTable" says which of its tables are carried into
// which product database, and how.
#pragma once

#include <memory>

#include "pelvar/update/mrv_database.h"
#include "pelvar/update/update_table.h"

namespace pelvar::update {

class MrvPatchDatabase : public MrvDatabase {
 public:
  MrvPatchDatabase(const MrvString& connectionString, const MrvString& name, int language);
  ~MrvPatchDatabase() override;

  const UpdateTable& GetUpdateTable() const { return *updateTable_; }

  // Carries the patch's rows for the target into it, every row even after a failure. Returns
  // false when a change failed, so that the caller rolls the target back as a whole; a row
  // whose tables are missing is reported and changes nothing.
  bool ApplyTo(MrvDatabase* target);
  bool PatchTable(const UpdateTableRow& row);
  bool DeleteRecords(TableDefinition& source, TableDefinition& target);
  // Marks the key columns of the definition as the current target's "InfoTableRelations" lists
  // them for the table; the first column when it lists none.
  void ReadKeyInfo(const MrvString& table, TableDefinition& definition);

 private:
  bool CopyRows(TableDefinition& source, TableDefinition& target, bool insertOnly);

  std::unique_ptr<UpdateTable> updateTable_;
  MrvDatabase* currentTarget_ = nullptr;
};

}  // namespace pelvar::update
