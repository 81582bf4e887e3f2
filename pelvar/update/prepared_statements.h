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

// How PrepareWrite prepared a write: not at all, in the kept form, or as it is written.
enum class WriteForm { Unprepared, Kept, AsWritten };

// Prepares a write that runs many times in the form the driver keeps compiled (see
// SqlDialect::KeptWrite), else as it is written.
WriteForm PrepareWrite(OdbcStatement& statement, const MrvString& text, const SqlDialect& dialect);

// Tells whether the last write of a connection changed a record, with a query prepared once.
class ChangeCount {
 public:
  explicit ChangeCount(MrvDatabase& database);
  bool IsUsable() const { return prepared_; }
  // Done when the last write changed a record, NoRow when it changed none, Failed when the
  // count cannot be read.
  Outcome OfLastWrite();

 private:
  OdbcStatement statement_;
  RowReader reader_;
  int slot_ = 0;
  bool prepared_ = false;
};

class PreparedStatements {
 public:
  struct Entry {
    BuiltStatement built;
    std::unique_ptr<OdbcStatement> statement;
    bool prepared = false;
    bool kept = false;  // prepared in the kept form, which never answers SQL_NO_DATA
  };

  // Whether Run tells a write that matched no record (NoRow) from one that did (Done).
  enum class NoMatch { Ignored, Told };

  explicit PreparedStatements(MrvDatabase& database, NoMatch noMatch = NoMatch::Ignored);

  // The statement for a row shape (see RowShape), built, prepared and bound on first use.
  Entry& Get(const std::string& shape, const std::function<BuiltStatement()>& build);
  // Runs the entry's statement; with NoMatch::Ignored a write that matched nothing may count
  // as Done.
  Outcome Run(Entry& entry);

 private:
  MrvDatabase& database_;
  std::unique_ptr<ChangeCount> changes_;  // with NoMatch::Told only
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
