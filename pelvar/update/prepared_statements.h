// Statements of one table copy, prepared once per shape of the row (in the form the driver keeps
// compiled) and bound to the buffers of the definitions they were built from.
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

  // Whether Run tells a write that matched no record (NoRow) from one that did (Done).
  enum class NoMatch { Ignored, Told };

  explicit PreparedStatements(MrvDatabase& database, NoMatch noMatch = NoMatch::Ignored)
      : database_(database), noMatch_(noMatch) {}

  // The statement for a row shape (see RowShape), built, prepared and bound on first use.
  Entry& Get(const std::string& shape, const std::function<BuiltStatement()>& build);
  static Outcome Run(Entry& entry) { return entry.prepared ? entry.statement->ExecuteSearched() : Outcome::Failed; }

 private:
  MrvDatabase& database_;
  NoMatch noMatch_;
  std::map<std::string, Entry> entries_;
};

// Prepares a write that runs many times in the form the driver keeps compiled (see
// SqlDialect::KeptWrite), else as it is. With `noMatch` Told, ExecuteSearched answers NoRow
// for an execution that matched no record; otherwise it may answer Done for it.
bool PrepareWrite(OdbcStatement& statement, const MrvString& text, const SqlDialect& dialect,
                  PreparedStatements::NoMatch noMatch);

// Binds the columns' buffers as parameters 1, 2, ...
void BindParameters(SQLHSTMT statement, const std::vector<const ColumnDefinition*>& parameters);
// Whether a statement failed on a row that breaks a key, NOT NULL or CHECK constraint: SQLite
// then undoes that statement alone and the transaction goes on. After any other failure (a full
// disk) the transaction may be gone.
bool IsConstraintFailure(const OdbcStatement& statement);
// Reports a failed statement (with its values) and the driver's reason.
void ReportStatementFailure(const MrvString& text, const OdbcStatement& statement);

}  // namespace pelvar::update
