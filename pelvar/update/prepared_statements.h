// Statements of one table copy, prepared once per shape of the row and bound to the buffers of
// the definitions they were built from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "pelvar/update/mrv_database.h"
#include "pelvar/update/sql_statements.h"

namespace pelvar::update {

class PreparedStatements {
 public:
  struct Entry {
    BuiltStatement built;
    std::unique_ptr<OdbcStatement> statement;
    bool prepared = false;
  };

  explicit PreparedStatements(MrvDatabase& database) : database_(database) {}

  // The statement for a row shape (see RowShape), built, prepared and bound on first use.
  Entry& Get(const std::string& shape, const std::function<BuiltStatement()>& build);
  static Outcome Run(Entry& entry) { return entry.prepared ? entry.statement->ExecuteSearched() : Outcome::Failed; }

 private:
  MrvDatabase& database_;
  std::map<std::string, Entry> entries_;
};

// Binds the columns' buffers as parameters 1, 2, ...
void BindParameters(SQLHSTMT statement, const std::vector<const ColumnDefinition*>& parameters);
// Whether a statement failed on a row that breaks a key, NOT NULL or CHECK constraint: SQLite
// then undoes that statement alone and the transaction goes on. After any other failure (a full
// disk) the transaction may be gone.
bool IsConstraintFailure(const OdbcStatement& statement);
// Reports a failed statement (with its values) and the driver's reason.
void ReportStatementFailure(const MrvString& text, const OdbcStatement& statement);

}  // namespace pelvar::update
