// Host connection strings rewritten for the SQLite3 driver, and what the driver then does with
// them through the driver manager.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/odbc/connection_string.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

namespace platform::odbc {
namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(static_cast<char>(c));  // ASCII in these cases
  return out;
}

std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void MakeDatabase(const std::filesystem::path& file, const char* journalMode = "DELETE") {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, ("PRAGMA journal_mode=" + std::string(journalMode) + "; CREATE TABLE T (a VARCHAR(20))").c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Connects with the adapted string; returns the connection or null.
class Connection {
 public:
  explicit Connection(const std::u16string& host) {
    prepareProcess();
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    const std::u16string adapted = adaptConnectionString(host).connectionString;
    connected_ = SQL_SUCCEEDED(SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(adapted.c_str())),
                                                 SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  }
  ~Connection() {
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  bool connected() const { return connected_; }
  // The first column of the statement's first row, as text; empty when there is none.
  std::string scalar(const std::u16string& sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    char value[64] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(sql.c_str())), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLFetch(st)) || !SQL_SUCCEEDED(SQLGetData(st, 1, SQL_C_CHAR, value, sizeof value, &length)))
      value[0] = 0;
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return value;
  }
  bool exec(const std::u16string& sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    const bool ok = SQL_SUCCEEDED(SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(sql.c_str())), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return ok;
  }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

TEST(OdbcConnectionString, HostStringsBecomeSqliteDriverStrings) {
  testing_support::TempDir dir;
  const std::string data = (dir / "data").string();
  std::filesystem::create_directories(dir / "data" / "Tavrina");
  for (const char* file : {"MirelRules.mdb", "Tavrina/MirelBase.mdb", "a.mdb"}) MakeDatabase(dir / "data" / file);
  const std::pair<std::string, std::string> cases[] = {
      {"DRIVER={Kelvian ODBC Driver};UID=;PWD=;DBQ=" + data + "/MirelRules.mdb", data + "/MirelRules.mdb"},
      {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + data + "\\Tavrina\\MirelBase.mdb", data + "/Tavrina/MirelBase.mdb"},
      {"dbq={" + data + "/a.mdb};Driver={X}", data + "/a.mdb"},
  };
  for (const auto& [host, file] : cases) {
    const DriverConnection adapted = adaptConnectionString(U16(host));
    EXPECT_EQ(Utf8(adapted.connectionString), "Driver=" + Utf8(sqliteDriver()) + ";Database=" + file + ";NoCreat=1;StepAPI=1;Timeout=5000;SyncPragma=EXTRA")
        << host;
    EXPECT_EQ(adapted.family, DriverFamily::Sqlite3);
    EXPECT_EQ(Utf8(adapted.file), file);
    EXPECT_EQ(Utf8(adapted.refusal), "");
  }
  EXPECT_EQ(Utf8(adaptConnectionString(u"DRIVER={Kelvian ODBC Driver};DBQ={/data/a;b.mdb}").connectionString), "");
  EXPECT_EQ(Utf8(adaptConnectionString(u"DSN=Other").connectionString), "DSN=Other");
  EXPECT_EQ(adaptConnectionString(u"DSN=Other").family, DriverFamily::Access);
}

// A file that is no regular file never reaches the driver, which would wait on a named pipe for
// as long as nothing writes into it and says only "connect failed" of a missing file; nor does an
// empty one, which it would write a new database into: the adapter gives no string and says why.
TEST(OdbcConnectionString, WhatIsNoDatabaseFileIsRefusedWithTheReason) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir / "Folder.mdb");
  std::ofstream(dir / "Empty.mdb");
  const testing_support::NamedPipe pipe(dir / "Pipe.mdb");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir / "Missing.mdb", "file not found"},
      {dir / "Folder.mdb", "it is a folder"},
      {pipe.path(), "it is a named pipe, not a regular file"},
      {pipe.link(), "it is a named pipe, not a regular file"},
      {dir / "Empty.mdb", "it is empty"},
  };
  for (const auto& [file, reason] : cases) {
    const std::u16string host = u"DRIVER={Kelvian ODBC Driver};DBQ=" + U16(file.string());
    const DriverConnection adapted = adaptConnectionString(host);
    EXPECT_EQ(Utf8(adapted.connectionString), "") << file;
    EXPECT_EQ(Utf8(adapted.file), file.string());
    EXPECT_EQ(Utf8(adapted.refusal), reason);
    EXPECT_TRUE(pipe.returnsAtOnce([&] { EXPECT_FALSE(Connection(host).connected()); })) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "Missing.mdb"));
  EXPECT_EQ(std::filesystem::file_size(dir / "Empty.mdb"), 0u);
}

// A named pipe beside the file as its journal, write-ahead log or shared memory: the adapter
// names it, and the driver's SQLite, given the file as it is (as when the pipe is put there after
// the adapter looked), waits on it no more than on the file itself.
TEST(OdbcConnectionString, ANamedPipeBesideTheFileIsNamedAndNeverWaitedOn) {
  testing_support::TempDir dir;
  const std::filesystem::path file = dir / "Rules.mdb";
  MakeDatabase(file, "WAL");  // read through all three
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    const testing_support::NamedPipe pipe(std::filesystem::path(file).concat(suffix));
    const DriverConnection adapted = adaptConnectionString(u"DRIVER={Kelvian ODBC Driver};DBQ=" + U16(file.string()));
    EXPECT_EQ(Utf8(adapted.connectionString), "");
    EXPECT_EQ(Utf8(adapted.refusal), std::string("Rules.mdb") + suffix + " beside it is a named pipe, not a regular file");
    EXPECT_TRUE(pipe.returnsAtOnce([&] {
      Connection direct(u"Driver=" + sqliteDriver() + u";Database=" + U16(file.string()) + u";NoCreat=1");
      EXPECT_FALSE(direct.connected() && direct.exec(u"SELECT count(*) FROM T"));
    }));
  }
}

TEST(OdbcConnectionString, MissingFilesAreNeverCreatedAndHostPathsIgnoreCase) {
  testing_support::TempDir dir;
  const std::filesystem::path missing = dir / "Missing.mdb";
  EXPECT_FALSE(Connection(u"DRIVER={Kelvian ODBC Driver};DBQ=" + U16(missing.string())).connected());
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(Connection(u"DRIVER={Kelvian ODBC Driver};DBQ=").connected());
  EXPECT_FALSE(Connection(u"").connected());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "Rules.mdb").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE T (a VARCHAR(20))", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Connection connection(u"DRIVER={Kelvian ODBC Driver};DBQ=" + U16(dir.path().string()) + u"\\RULES.MDB");
  ASSERT_TRUE(connection.connected());
  // Commits are synced with the folder after the journal's deletion; the file's journal mode is
  // its own.
  EXPECT_EQ(connection.scalar(u"PRAGMA synchronous"), "3");
  EXPECT_EQ(connection.scalar(u"PRAGMA journal_mode"), "delete");
  // Wide text reaches the file as UTF-8 whatever the user's locale.
  EXPECT_TRUE(connection.exec(u"INSERT INTO T VALUES ('Опорная плита')"));
  ASSERT_EQ(sqlite3_open((dir / "Rules.mdb").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT a FROM T", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "Опорная плита");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
}  // namespace platform::odbc
