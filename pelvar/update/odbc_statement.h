// One ODBC statement handle of a connection and the small reading helpers the engine uses.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <deque>
#include <vector>

#include "pelvar/mrv_string.h"
#include "platform/odbc/driver_sqlite.h"

namespace pelvar::update {

// The driver takes wide texts as SQLWCHAR*, the same UTF-16 units a MrvString holds.
inline SQLWCHAR* Wide(const MrvString& text) {
  return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

// SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

// How a searched statement ended: done, matched no row (SQL_NO_DATA), or failed.
enum class Outcome { Done, NoRow, Failed };

// A statement handle allocated on a connection and released with the object. Once a statement
// of a connection was refused for another program's lock (after the driver's whole wait), the
// connection's statements fail at once, without waiting again: see LockRefused. So do all
// statements once the process has reached its limit of open files (DescriptorLimitReached).
class OdbcStatement {
 public:
  explicit OdbcStatement(SQLHDBC connection);
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  bool IsValid() const { return handle_ != SQL_NULL_HSTMT; }
  SQLHSTMT Handle() const { return handle_; }
  SQLHDBC ConnectionHandle() const { return connection_; }

  SQLRETURN ExecDirect(const MrvString& text);
  SQLRETURN Prepare(const MrvString& text);
  SQLRETURN Execute();
  SQLRETURN Fetch();
  void CloseCursor();
  // The catalogue's columns of the tables whose names match the pattern, and its tables.
  SQLRETURN Columns(const MrvString& tablePattern);
  SQLRETURN Tables();

  // Binds texts as input parameters 1, 2, ...; the texts must outlive the executions.
  void BindTextParameters(const std::vector<MrvString>& values);
  // Runs a prepared or direct statement and tells whether it touched a row.
  Outcome ExecuteSearched(const MrvString* directText = nullptr);

  // The driver's first diagnostic record, for reports; empty when there is none. `nativeError`,
  // when given, receives the database's own error code (0 when there is none).
  MrvString Diagnostic(SQLINTEGER* nativeError = nullptr) const;

 private:
  // A result, with the connection noted as held when the driver says another program holds it.
  SQLRETURN Noted(SQLRETURN result);

  SQLHDBC connection_ = SQL_NULL_HDBC;
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  std::vector<SQLLEN> parameterLengths_;
};

// The words the suite's programs give for a database another program holds.
inline constexpr char16_t kInUseByAnotherProgram[] = u"it is in use by another program";

// A driver's diagnostic that says another program holds the database's lock: SQLite's
// "database is locked (5)" or "database table is locked (6)". The SQLite driver's refused commit
// or rollback gives SQLite's code only as the record's native error (`nativeError`).
bool IsLockRefusal(const MrvString& diagnostic, SQLINTEGER nativeError = 0);

// Whether a statement of the connection was refused for another program's lock; noted by
// OdbcStatement and by NoteLockRefusal, forgotten when the connection is freed (ForgetConnection).
bool LockRefused(SQLHDBC connection);
void NoteLockRefusal(SQLHDBC connection);
void ForgetConnection(SQLHDBC connection);
// Nothing more is run on the connection in this run: another program holds it (LockRefused), or
// the process can open no more files (DescriptorLimitReached). Either is told once, and what
// follows from it is not.
bool GivenUp(SQLHDBC connection);

// The SQLite connection under an ODBC connection (kept until ForgetConnection), and the system's
// error number of its last failed file operation (0 when not known).
void NoteDriverSqlite(SQLHDBC connection, const platform::odbc::DriverSqlite& sqlite);
int SystemErrorOf(SQLHDBC connection);

// Notes what a failure of the connection says of it: another program's lock (NoteLockRefusal), or
// the process's limit of open files (NoteDescriptorLimit).
void NoteFailureCause(SQLHDBC connection, const MrvString& diagnostic, SQLINTEGER nativeError = 0);
// A driver's diagnostic, or where SQLite failed to open, read or write a file for a cause the
// system names (SystemCauseWords), that cause in words.
MrvString ReasonInWords(const MrvString& diagnostic, SQLHDBC connection, SQLINTEGER nativeError = 0);

// SQLite's result code of a driver's diagnostic: the record's native error (`nativeError`) where
// the driver gives it, else the " (N)" that ends the SQLite driver's messages; 0 when neither.
int SqliteCodeOf(const MrvString& diagnostic, SQLINTEGER nativeError = 0);

// A driver's diagnostic as a plain reason: without its tags ("[SQLite]") and its code (" (26)");
// a lock refusal as the suite's programs word it (kInUseByAnotherProgram).
MrvString PlainReason(const MrvString& diagnostic);

// Reads a result set by position: columns bound as text of a fixed width or as integers.
class RowReader {
 public:
  explicit RowReader(OdbcStatement& statement) : statement_(statement) {}
  // Binds result column `column` as wide text of `width` characters with the terminator;
  // returns the slot to read it with.
  int BindText(SQLUSMALLINT column, int width);
  int BindInteger(SQLUSMALLINT column);
  bool Next() { return Succeeded(statement_.Fetch()); }
  // The current row's text; NULL reads as empty text.
  MrvString Text(int slot) const;
  // The current row's number; NULL reads as 0.
  long Integer(int slot) const;

 private:
  struct Slot {
    std::vector<char16_t> text;
    SQLINTEGER number = 0;
    SQLLEN indicator = SQL_NULL_DATA;
  };
  OdbcStatement& statement_;
  std::deque<Slot> slots_;  // stable addresses for the bound buffers
};

}  // namespace pelvar::update
