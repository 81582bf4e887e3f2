// One open database of the update engine (a host product database, or the base of a patch
// database): its ODBC connection, the statements and catalogue calls the engine needs, and the
// version and language tables read when it is opened.
#pragma once

#include <sql.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pelvar/growable_arrays.h"
#include "pelvar/mrv_string.h"
#include "pelvar/update/info_table.h"
#include "pelvar/update/odbc_statement.h"
#include "pelvar/update/sql_dialect.h"
#include "pelvar/update/table_definition.h"
#include "pelvar/update/version_tables.h"
#include "platform/db/db.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/driver_sqlite.h"

namespace pelvar::update {

// How a transaction ended: committed into the file at the database's path; committed there, but the
// disk reported an error while making it durable (the change is in the file, yet a power cut before
// the disk settles may still undo it); committed into the file the connection opened after another
// took its path (or it was deleted) during the commit; or not committed, and rolled back.
enum class TransactionEnd { Committed, CommittedNotDurable, CommittedIntoMovedFile, NotCommitted };

class MrvDatabase {
 public:
  // Connects (reporting the step that fails; a failed connect with the database's name, its
  // file and why), then reads the version, projects version and info tables, whatever the
  // outcome; `language` is the user's language identifier. `noConnectionReason` says why an
  // empty connection string is empty.
  MrvDatabase(const MrvString& connectionString, const MrvString& name, int language,
              const MrvString& noConnectionReason = MrvString());
  virtual ~MrvDatabase();
  MrvDatabase(const MrvDatabase&) = delete;
  MrvDatabase& operator=(const MrvDatabase&) = delete;

  bool IsConnected() const { return connected_; }
  const MrvString& GetName() const { return name_; }
  // The file the driver opened; empty when the connection names none.
  const MrvString& GetFile() const { return file_; }
  const SqlDialect& Dialect() const { return *dialect_; }
  SQLHDBC ConnectionHandle() const { return connected_ ? connection_ : SQL_NULL_HDBC; }

  // Runs a statement with its texts bound as parameters; a failure, also a searched
  // statement that matches no row, is reported with the database's name, the text with its
  // values and the driver's reason (a statement that matched no row has none).
  bool ExecuteSql(const MrvString& text, const std::vector<MrvString>& parameters = {});
  // Reports a statement that failed on this database; returns false.
  bool ReportFailedStatement(const MrvString& text, const std::vector<MrvString>& parameters, const MrvString& reason) const;
  // The same without reports: tells whether the statement touched a row, and when it failed
  // gives the driver's reason through `reason`.
  Outcome Execute(const MrvString& text, const std::vector<MrvString>& parameters = {}, MrvString* reason = nullptr);

  // Whether the database has a table of exactly that name (ignoring case).
  bool TableExists(const MrvString& table);
  // The same, or nothing when the catalogue itself cannot be read (a database locked throughout).
  std::optional<bool> LookUpTable(const MrvString& table);
  // Drops the table; reports and returns false when that fails.
  bool DropTable(const MrvString& table);
  // The user tables, read once and then kept for the run.
  const StringArray& ListTables();
  // The table's columns in order, with their language mapping (and, when asked, the
  // language-specific columns flagged); no columns when the table cannot be read.
  virtual std::unique_ptr<TableDefinition> ReadTableDefinition(const MrvString& table, bool markLanguageColumns);

  // Another program held the database through the driver's whole wait: nothing more is run on
  // it in this run (each statement would wait again), and the failure is told once (HeldReport).
  bool IsHeld() const;
  // Held, or the process can open no more files: nothing more is run on the database in this run,
  // and what follows from it is not told (the cause was, once).
  bool GivenUp() const;
  // "<name> database, file <file>: it is in use by another program; its patches are tried again
  // at the next start (close that program before then)".
  MrvString HeldReport() const;
  // "<name> database, file <file>: <cause>" (without the file when the connection names none).
  MrvString AboutTheFile(const MrvString& cause) const;

  // Another file has taken the database's path since it was connected (a copy renamed over it):
  // the first transaction refused says so, once, and nothing more is run on it in this run.
  bool IsReplaced() const { return replaced_; }

  // Everything between Begin and End is one transaction: committed, or rolled back entirely.
  // Begin first takes a file an earlier version left in the write-ahead log back to the rollback
  // journal (false, and IsHeld, when another program has it open); a database replaced since it
  // was connected is told once and refused, at Begin and again at a commit. A commit another
  // program's lock refuses makes the database held; one that went into a file moved away during
  // it makes it replaced. A rollback that fails is told, and nothing more runs on the database.
  // A commit that fails for another cause is looked for in the file by `inTheFile`, with the
  // file's versions read afresh after the rollback: found there, only making it durable failed
  // (CommittedNotDurable), and nothing more is written into the database in this run; not found,
  // the failure is told.
  bool BeginTransaction();
  TransactionEnd EndTransaction(bool commit, const std::function<bool()>& inTheFile = {});
  // A commit of this run is in the file but not known to be durable: nothing more is written into it.
  bool IsUnsettled() const { return unsettled_; }

  // Version numbers (see version_stamping.cpp).
  int GetMajorNumber() const;
  int GetMinorNumber() const;
  int GetCommMajorVersion() const;
  int GetCommMinorVersion() const;
  int GetCommSPNumber() const;
  int GetBuildNumber() const;
  bool IsOlderThan(const MrvDatabase* other) const;
  bool StampVersion(const MrvDatabase& patch);
  bool NeedsProjectPatch(const MrvDatabase& projectPatch) const;
  bool StampProjectsVersion(const MrvDatabase& projectPatch);

  const VlkVersionTable& VersionTable() const { return *versionTable_; }
  const VlkProjectsVersionTable& ProjectsVersionTable() const { return *projectsVersionTable_; }
  const InfoTable& Info() const { return *infoTable_; }

 protected:
  // What the database is to the update: one it brings up to date, or a patch it reads.
  enum class Role { Product, Patch };
  MrvDatabase(const MrvString& connectionString, const MrvString& name, int language, Role role,
              const MrvString& noConnectionReason = MrvString());

 private:
  void Open(const MrvString& connectionString, Role role, const MrvString& noConnectionReason);
  // The driver's first diagnostic record of the connection; empty when there is none.
  // `nativeError`, when given, receives the database's own error code (0 when there is none).
  MrvString ConnectionDiagnostic(SQLINTEGER* nativeError = nullptr) const;
  // A failed connect in one line, which says all: which database, its file and why.
  void ReportConnectFailure(const platform::odbc::DriverConnection& driver, Role role,
                            const MrvString& noConnectionReason) const;
  // The name as a catalogue search pattern that matches only itself.
  MrvString SearchPattern(const MrvString& table) const;
  // Whether the file at the connected path is still the one the driver opened; the first time it
  // is not, says so and marks the database replaced.
  bool StillAtItsPath();
  // Rolls the transaction back; true when SQLite and the driver are then both out of it.
  bool RollBack();
  // Puts the connection in the rollback journal, once: a commit then leaves nothing beside the
  // file, and SQLite refuses a write into a file renamed or deleted since it was opened.
  bool LeaveWriteAheadLog();
  // Reads the version and projects version tables from the file again; keeps those read before
  // when the file cannot be read.
  void ReadVersionsAgain();

  std::unique_ptr<VlkProjectsVersionTable> projectsVersionTable_;
  std::unique_ptr<InfoTable> infoTable_;
  std::unique_ptr<VlkVersionTable> versionTable_;
  StringArray tableNames_;
  bool connected_ = false;
  MrvString connectionString_;
  // The file the driver opened (empty when the connection names none) and its identity then
  // (device and inode), to tell whether another file has taken its path since.
  MrvString file_;
  platform::db::FileIdentity fileIdentity_;
  bool replaced_ = false;
  bool inRollbackJournal_ = false;
  bool unsettled_ = false;
  MrvString name_;
  SQLHENV environment_ = SQL_NULL_HENV;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  platform::odbc::DriverSqlite sqlite_;  // outlives the connection: freed after it
  const SqlDialect* dialect_ = &SqlDialect::Access();
  MrvString searchEscape_;
};

}  // namespace pelvar::update
