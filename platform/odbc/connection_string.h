// Turns the host's Access connection strings ("DRIVER={...};DBQ=<file>") into strings the
// installed SQLite3 ODBC driver opens, and prepares the process for the driver's text handling.
#pragma once

#include <string>
#include <string_view>

namespace platform::odbc {

// Which SQL the driver behind a connection string speaks.
enum class DriverFamily { Access, Sqlite3 };

struct DriverConnection {
  std::u16string connectionString;  // what SQLDriverConnectW gets
  DriverFamily family;
  std::u16string file;      // the database file named, in this system's form; empty when none is
  std::u16string refusal;   // why the file is not given to the driver; empty when it is
};

// A string naming a database file with "DBQ=" becomes
// "Driver=<SQLite3 driver>;Database=<file>;NoCreat=1;StepAPI=1;Timeout=<ms>;SyncPragma=EXTRA": the
// file in this system's form (found ignoring letter case, as Windows would), never created when
// it is missing, results read row by row (not loaded whole), a busy database waited for a few
// seconds only (DriverSqlite::lockWait(); a connection DriverSqlite opened waits once), and each
// commit synced to the disk, the journal's deletion that ends it included (the folder is synced
// after it): with the driver's NORMAL a power cut in the middle of a commit can damage the file,
// and with SQLite's default FULL one right after it can bring the journal back, which the next open
// plays, undoing the commit. The file's journal mode is left as it is: the driver switches none
// unless told. It gives the empty string, with the reason in `refusal`,
// for a file that is no existing database (platform::db::existingDatabaseRefusal: missing, a
// folder, a named pipe the driver would wait on for as long as nothing writes into it, an empty
// file it would write into, a named pipe beside it as its journal) and for a path that holds ";"
// (the driver cannot be told such a path). Any other string is passed on unchanged.
DriverConnection adaptConnectionString(std::u16string_view hostConnectionString);

// The driver's shared library at its Debian location, or the name it is registered under in
// odbcinst.ini when the library is not found there.
std::u16string sqliteDriver();

// Call once before the first ODBC call: the driver converts wide text through the C library's
// character type, so LC_CTYPE must be UTF-8; numbers keep "." (LC_NUMERIC "C"). The driver's
// SQLite opens nothing that could hold it waiting (platform::db::openOnlyRegularFiles), also a
// file swapped for a named pipe after the adapter looked at it.
void prepareProcess();

}  // namespace platform::odbc
