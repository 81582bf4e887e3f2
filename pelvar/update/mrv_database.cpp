// Connecting to a database through the driver manager, running statements, and reading the
// catalogue with table names that match only themselves.
#include "pelvar/update/mrv_database.h"

#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "pelvar/open_files_limit.h"
#include "pelvar/report_message.h"
#include "pelvar/update/sql_statements.h"
#include "pelvar/update/system_failures.h"
#include "pelvar/update/text_compare.h"
#include "platform/db/db.h"
#include "platform/odbc/connection_string.h"

namespace pelvar::update {

namespace {

constexpr int kNameWidth = 255;

// What becomes of a database's patches when it can take none more in this run.
constexpr char16_t kPatchesTriedAgain[] = u"; its patches are tried again at the next start";

}  // namespace

MrvDatabase::MrvDatabase(const MrvString& connectionString, const MrvString& name, int language,
                         const MrvString& noConnectionReason)
    : MrvDatabase(connectionString, name, language, Role::Product, noConnectionReason) {}

MrvDatabase::MrvDatabase(const MrvString& connectionString, const MrvString& name, int language, Role role,
                         const MrvString& noConnectionReason)
    : connectionString_(connectionString), name_(name) {
  Open(connectionString, role, noConnectionReason);
  versionTable_ = std::make_unique<VlkVersionTable>(*this);
  if (connected_ && !versionTable_->Problem().IsEmpty()) {
    // Unknown versions would read as 0 and bring old patches over newer data: the database sits
    // this run out.
    if (DescriptorLimitReached())
      ;  // told once, as the cause
    else if (role == Role::Product)
      ReportMessage(MrvString().Format(u"The version of %s database cannot be read (%s); it is not updated in this run.",
                                       name_, ShownInReport(PlainReason(versionTable_->Problem()))));
    else if (versionTable_->NotADatabase())
      ReportMessage(MrvString().Format(u"Patch file %s is not a database; it is skipped.", ShownInReport(name_)));
    else
      ReportMessage(MrvString().Format(u"Patch file %s cannot be read (%s); it is skipped.", ShownInReport(name_),
                                       ShownInReport(PlainReason(versionTable_->Problem()))));
    connected_ = false;
  }
  if (connected_ && role == Role::Product && versionTable_->Missing()) {
    // Another program's database in the product's place (or one that no longer is the
    // product's): nothing is written into it, nor is its journal mode switched.
    ReportMessage(AboutTheFile(u"it is not (or no longer) the product's database: it has no table \"VlkVersion\""));
    connected_ = false;
  }
  projectsVersionTable_ = std::make_unique<VlkProjectsVersionTable>(*this);
  infoTable_ = std::make_unique<InfoTable>(*this, language);
}

MrvDatabase::~MrvDatabase() {
  if (connection_ != SQL_NULL_HDBC) {
    ForgetConnection(connection_);
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  }
  if (environment_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void MrvDatabase::Open(const MrvString& connectionString, Role role, const MrvString& noConnectionReason) {
  const auto fail = [](const char16_t* text) { ReportMessage(text); };
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
    environment_ = SQL_NULL_HENV;
    return fail(u"Error in Allocating Environment.");
  }
  if (!Succeeded(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
    return fail(u"Error in Setting ODBC Version.");
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
    connection_ = SQL_NULL_HDBC;
    return fail(u"Error in Allocating Connection.");
  }
  if (!Succeeded(SQLSetConnectAttrW(connection_, SQL_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0)))
    return fail(u"Error in Setting Login Timeout.");
  if (!Succeeded(SQLSetConnectAttrW(connection_, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_WRITE), 0)))
    return fail(u"Error in Setting AccessMode.");
  const platform::odbc::DriverConnection driver = platform::odbc::adaptConnectionString(connectionString.View());
  const MrvString adapted(driver.connectionString);
  SQLWCHAR out[4096];
  SQLSMALLINT outLength = 0;
  if (adapted.IsEmpty() || !sqlite_.connect([&] {
        return Succeeded(SQLDriverConnectW(connection_, nullptr, Wide(adapted), SQL_NTS, out, 4096, &outLength,
                                           SQL_DRIVER_NOPROMPT));
      }))
    return ReportConnectFailure(driver, role, noConnectionReason);
  NoteDriverSqlite(connection_, sqlite_);
  // Held through the driver's wait while it set the connection up: nothing is written without
  // its settings, and it is not waited for again.
  if (sqlite_.setUpWithoutItsSettings()) NoteLockRefusal(connection_);
  dialect_ = &SqlDialect::For(driver.family);
  file_ = MrvString(driver.file);
  fileIdentity_ = platform::db::fileIdentity(file_.ToUtf8());
  SQLWCHAR escape[8] = {};
  SQLSMALLINT escapeLength = 0;
  if (Succeeded(SQLGetInfoW(connection_, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &escapeLength)))
    searchEscape_ = MrvString(reinterpret_cast<const char16_t*>(escape));
  connected_ = true;
}

void MrvDatabase::ReportConnectFailure(const platform::odbc::DriverConnection& driver, Role role,
                                       const MrvString& noConnectionReason) const {
  // Out of files, any step of a connect fails (reading the registry or the configuration, looking
  // at the file, the driver's open), each with a cause of its own that is not the cause.
  if (AtOpenFilesLimit(0)) return NoteDescriptorLimit();
  MrvString reason(driver.refusal);
  if (reason.IsEmpty() && connectionString_.IsEmpty())
    reason = noConnectionReason.IsEmpty() ? MrvString(u"no connection string is configured for it") : noConnectionReason;
  if (reason.IsEmpty()) reason = PlainReason(ConnectionDiagnostic());
  if (reason.IsEmpty()) reason = u"the driver cannot connect to it and gives no reason";
  // The file and the reason hold the host's paths, which may hold any character.
  reason = ShownInReport(reason);
  if (role == Role::Patch)
    ReportMessage(MrvString().Format(u"Patch file %s cannot be read (%s); it is skipped.", ShownInReport(name_), reason));
  else if (driver.file.empty())
    ReportMessage(MrvString().Format(u"%s database: %s", name_, reason));
  else
    ReportMessage(MrvString().Format(u"%s database, file %s: %s", name_, ShownInReport(MrvString(driver.file)), reason));
}

MrvString MrvDatabase::ConnectionDiagnostic(SQLINTEGER* nativeError) const {
  SQLWCHAR state[6] = {}, message[1024] = {};
  SQLINTEGER code = 0;
  SQLSMALLINT length = 0;
  if (nativeError) *nativeError = 0;
  if (connection_ == SQL_NULL_HDBC ||
      !Succeeded(SQLGetDiagRecW(SQL_HANDLE_DBC, connection_, 1, state, &code, message, 1024, &length)))
    return MrvString();
  if (nativeError) *nativeError = code;
  return MrvString(reinterpret_cast<const char16_t*>(message));
}

Outcome MrvDatabase::Execute(const MrvString& text, const std::vector<MrvString>& parameters, MrvString* reason) {
  OdbcStatement statement(ConnectionHandle());
  if (!statement.IsValid()) return Outcome::Failed;
  Outcome outcome = Outcome::Failed;
  if (parameters.empty()) {
    outcome = statement.ExecuteSearched(&text);
  } else if (Succeeded(statement.Prepare(text))) {
    statement.BindTextParameters(parameters);
    outcome = statement.ExecuteSearched();
  }
  if (outcome == Outcome::Failed && reason) *reason = statement.Diagnostic();
  return outcome;
}

bool MrvDatabase::ExecuteSql(const MrvString& text, const std::vector<MrvString>& parameters) {
  MrvString reason;
  return Execute(text, parameters, &reason) == Outcome::Done || ReportFailedStatement(text, parameters, reason);
}

bool MrvDatabase::ReportFailedStatement(const MrvString& text, const std::vector<MrvString>& parameters,
                                        const MrvString& reason) const {
  if (GivenUp()) return false;  // told once, by whoever gives the database up
  ReportMessage(MrvString().Format(u"Error executeSQL in %s database.", name_));
  std::vector<MrvString> literals;
  for (const MrvString& value : parameters) literals.push_back(TextLiteral(value));
  ReportMessage(WithLiterals(text, literals));
  if (!reason.IsEmpty()) ReportMessage(ReasonInWords(reason, connection_));
  return false;
}

MrvString MrvDatabase::SearchPattern(const MrvString& table) const {
  if (searchEscape_.IsEmpty()) return table;
  std::u16string pattern;
  for (const char16_t c : table.View()) {
    if (c == u'_' || c == u'%' || searchEscape_.View() == std::u16string_view(&c, 1)) pattern.append(searchEscape_.View());
    pattern.push_back(c);
  }
  return MrvString(pattern);
}

bool MrvDatabase::TableExists(const MrvString& table) { return LookUpTable(table).value_or(false); }

std::optional<bool> MrvDatabase::LookUpTable(const MrvString& table) {
  OdbcStatement statement(ConnectionHandle());
  const MrvString pattern = SearchPattern(table);
  if (!statement.IsValid() || !Succeeded(statement.Columns(pattern)))
    return std::nullopt;
  RowReader rows(statement);
  const int name = rows.BindText(3, kNameWidth);
  while (rows.Next())
    if (SameText(rows.Text(name), table)) return true;
  return false;
}

bool MrvDatabase::DropTable(const MrvString& table) {
  OdbcStatement statement(ConnectionHandle());
  if (statement.IsValid() && Succeeded(statement.ExecDirect(u"DROP TABLE " + Dialect().Quote(table)))) return true;
  if (GivenUp()) return false;
  ReportMessage(MrvString().Format(u"Unable to drop table %s", table));
  if (const MrvString reason = statement.Diagnostic(); !reason.IsEmpty())
    ReportMessage(ReasonInWords(reason, connection_));
  return false;
}

const StringArray& MrvDatabase::ListTables() {
  if (tableNames_.Count() > 0) return tableNames_;
  OdbcStatement statement(ConnectionHandle());
  if (!statement.IsValid() ||
      statement.Tables() != SQL_SUCCESS)
    return tableNames_;
  RowReader rows(statement);
  const int name = rows.BindText(3, 129);
  while (rows.Next()) tableNames_.Add(rows.Text(name));
  return tableNames_;
}

std::unique_ptr<TableDefinition> MrvDatabase::ReadTableDefinition(const MrvString& table, bool markLanguageColumns) {
  auto definition = std::make_unique<TableDefinition>(table);
  OdbcStatement statement(ConnectionHandle());
  const MrvString pattern = SearchPattern(table);
  if (!statement.IsValid() || !Succeeded(statement.Columns(pattern)))
    return definition;
  char16_t tableName[kNameWidth + 1] = {};
  char16_t columnName[kNameWidth + 1] = {};
  SQLSMALLINT dataType = 0, nullable = 0;
  SQLINTEGER columnSize = 0;
  SQLLEN indicators[5] = {};
  SQLBindCol(statement.Handle(), 3, SQL_C_WCHAR, tableName, sizeof tableName, &indicators[0]);
  SQLBindCol(statement.Handle(), 4, SQL_C_WCHAR, columnName, sizeof columnName, &indicators[1]);
  SQLBindCol(statement.Handle(), 5, SQL_C_SSHORT, &dataType, 0, &indicators[2]);
  SQLBindCol(statement.Handle(), 7, SQL_C_SLONG, &columnSize, 0, &indicators[3]);
  SQLBindCol(statement.Handle(), 11, SQL_C_SSHORT, &nullable, 0, &indicators[4]);
  while (Succeeded(statement.Fetch())) {
    if (!SameText(tableName, table)) continue;  // the driver compares names ignoring case only
    ColumnDefinition& column = definition->AddColumn(columnName, dataType, indicators[3] == SQL_NULL_DATA ? 0 : columnSize);
    column.SetNullable(nullable == SQL_NULLABLE);
    MrvString languageColumn;
    if (Info().FindLanguageColumn(table, column.GetName(), languageColumn)) column.SetLanguageColumnName(languageColumn);
  }
  statement.CloseCursor();
  if (markLanguageColumns) {
    StringArray languageColumns;
    Info().CollectLanguageColumns(table, languageColumns);
    for (const MrvString& name : languageColumns)
      if (ColumnDefinition* column = definition->FindColumn(name)) column->SetLanguageColumn();
  }
  return definition;
}

bool MrvDatabase::StillAtItsPath() {
  if (replaced_) return false;
  // The driver would write into the file it opened, replaced or deleted since (a copy restored
  // over it, say): nobody would see the write again.
  if (file_.IsEmpty() || platform::db::fileIdentity(file_.ToUtf8()) == fileIdentity_) return true;
  replaced_ = true;
  ReportMessage(AboutTheFile(MrvString::FromUtf8(platform::db::failureCause(platform::db::kMovedFile).toStdString()) +
                             kPatchesTriedAgain));
  return false;
}

// An earlier version left the product databases in the write-ahead log. A commit there stays in
// the log beside the file until the last connection folds it, and a connection to a file renamed
// over meanwhile never does: the file then at the path would take that log for its own. Only a
// database found to be the product's gets here, so another program's file keeps its mode.
bool MrvDatabase::LeaveWriteAheadLog() {
  if (inRollbackJournal_ || !Dialect().IsSqlite()) return true;
  OdbcStatement statement(connection_);
  RowReader row(statement);
  const int mode = row.BindText(1, 16);
  // The driver runs a statement that answers a row when the row is fetched. Another program
  // that has the file open in the log keeps it there: SQLite refuses at once, as held.
  if (statement.IsValid() && Succeeded(statement.ExecDirect(u"PRAGMA journal_mode=DELETE")) && row.Next() &&
      SameText(row.Text(mode), u"delete")) {
    inRollbackJournal_ = true;
    // SQLite keeps the pages this connection cached under the log across the switch, and from
    // then on tells another program's change only by the counter on page 1, which a write into the
    // log leaves as it was unless it changed page 1: a page another program committed into the log
    // since this connection read it would be written over with the old one. They are dropped.
    OdbcStatement(connection_).ExecDirect(u"PRAGMA shrink_memory");
    return true;
  }
  if (GivenUp()) return false;
  MrvString reason = PlainReason(statement.Diagnostic());
  if (reason.IsEmpty()) reason = u"the driver keeps it in another journal mode";
  ReportMessage(MrvString().Format(u"Unable to leave the write-ahead log of %s database: %s", name_, reason));
  return false;
}

bool MrvDatabase::BeginTransaction() {
  if (!connected_ || !StillAtItsPath() || !LeaveWriteAheadLog()) return false;
  // A patch keeps its pages in memory until the commit, rather than write some into the file
  // before: SQLite journals page 1 first at the commit, so the journal of a patch killed at any
  // moment tells the file it began on, and is never played into an older copy put in its place.
  if (Dialect().IsSqlite()) OdbcStatement(connection_).ExecDirect(u"PRAGMA cache_spill=OFF");
  return Succeeded(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
}

TransactionEnd MrvDatabase::EndTransaction(bool commit, const std::function<bool()>& inTheFile) {
  if (!connected_) return TransactionEnd::NotCommitted;
  // A file renamed over it while the patch ran: the commit would go into the file nobody opens.
  if (commit && !StillAtItsPath()) commit = false;
  const bool committed = commit && Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT));
  MrvString failure;  // a refused commit's cause, told once the file was looked at
  if (commit && !committed) {
    SQLINTEGER nativeError = 0;
    const MrvString reason = ConnectionDiagnostic(&nativeError);
    NoteFailureCause(connection_, reason, nativeError);
    if (!GivenUp())
      // A commit writes what the statements kept in memory: a full disk may first show here.
      failure = reason.IsEmpty() ? MrvString(u"unknown error") : ReasonInWords(reason, connection_, nativeError);
  }
  // SQLite keeps a refused commit's transaction open to be tried again, and the driver commits an
  // open transaction when autocommit is set again: it is rolled back first, or that commit (and,
  // once it has failed, the next patch's) would carry it in after all.
  const auto tellFailure = [&] { ReportMessage(MrvString().Format(u"Unable to commit in %s database: %s", name_, failure)); };
  if (!committed && !RollBack()) {
    if (!failure.IsEmpty()) tellFailure();
    const MrvString reason = PlainReason(ConnectionDiagnostic());
    ReportMessage(AboutTheFile(MrvString().Format(u"unable to roll back a patch (%s); it is not patched further in this run",
                                                  reason.IsEmpty() ? MrvString(u"unknown error") : reason)));
    connected_ = false;  // still in the transaction: autocommit stays off, and nothing more runs on it
    return TransactionEnd::NotCommitted;
  }
  SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!failure.IsEmpty()) {
    // The commit may have failed after the change reached the file: SQLite deletes its journal and
    // then syncs the folder, and only that sync failed. The file says which.
    ReadVersionsAgain();
    if (inTheFile && inTheFile()) {
      unsettled_ = true;
      return TransactionEnd::CommittedNotDurable;
    }
    tellFailure();
  }
  if (!committed) return TransactionEnd::NotCommitted;
  if (file_.IsEmpty() || platform::db::fileIdentity(file_.ToUtf8()) == fileIdentity_) return TransactionEnd::Committed;
  // Renamed over, or moved away, while the commit wrote (or right after it): the commit is in the
  // file the driver opened, which nobody at the path sees. The caller tells it.
  replaced_ = true;
  return TransactionEnd::CommittedIntoMovedFile;
}

void MrvDatabase::ReadVersionsAgain() {
  auto versions = std::make_unique<VlkVersionTable>(*this);
  if (versions->Problem().IsEmpty()) versionTable_ = std::move(versions);
  auto projectsVersions = std::make_unique<VlkProjectsVersionTable>(*this);
  if (projectsVersions->Problem().IsEmpty()) projectsVersionTable_ = std::move(projectsVersions);
}

bool MrvDatabase::RollBack() {
  if (Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK))) return true;
  // SQLite ends a transaction itself when a commit fails on an I/O error or a full disk, which the
  // driver does not see: it would go on taking the connection as inside one, and run the next
  // patch's statements each as a transaction of its own. One begun behind it, its rollback ends
  // both. (Held or not: this statement waits for no lock.)
  OdbcStatement begin(connection_);
  return begin.IsValid() && Succeeded(SQLExecDirectW(begin.Handle(), Wide(u"BEGIN"), SQL_NTS)) &&
         Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK));
}

bool MrvDatabase::IsHeld() const { return connection_ != SQL_NULL_HDBC && LockRefused(connection_); }

bool MrvDatabase::GivenUp() const { return IsHeld() || DescriptorLimitReached(); }

MrvString MrvDatabase::HeldReport() const {
  return AboutTheFile(MrvString(kInUseByAnotherProgram) + kPatchesTriedAgain + u" (close that program before then)");
}

MrvString MrvDatabase::AboutTheFile(const MrvString& cause) const {
  if (file_.IsEmpty()) return MrvString().Format(u"%s database: %s", name_, cause);
  return MrvString().Format(u"%s database, file %s: %s", name_, ShownInReport(file_), cause);
}

}  // namespace pelvar::update
