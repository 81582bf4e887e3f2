// Failures that lie in the database file are told by the file and the cause, in words a user
// acts on and without the statement; files from outside are read without leaving anything
// beside them.
#include "platform/db/db.h"
#include "tests/support/failing_disk.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/database_states.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace platform::db;
using db_test::makeDatabase;
using testing_support::ReadOnlyDatabase;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace failure_words_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A table t (a, b) of `rows` rows over many pages.
std::string rowsScript(int rows) {
  return "CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
         "n "
         "WHERE i < " +
         std::to_string(rows) + ") INSERT INTO t SELECT i, hex(randomblob(50)) FROM n;";
}

std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DbFailureWords, FailuresInTheFileNameItAndTheCauseWithoutTheStatement) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "Rules.mdb", "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  const fs::path broken = makeDatabase(dir / "Broken.mdb", "CREATE TABLE t (a); PRAGMA writable_schema = ON;"
                                                           "UPDATE sqlite_master SET sql = 'CREATE TABLE t (' WHERE name = 't';");
  const fs::path unfinished = testing_support::copyWithUnfinishedWrite(file, dir / "copy");
  const struct {
    const char* what;
    std::function<void()> call;
    std::string message;
    QString cause;
  } cases[] = {
      {"read-only file",
       [&] {
         ReadOnlyDatabase readOnly(file, ReadOnlyDatabase::Media::File);
         Connection(q(file)).execute("UPDATE t SET a = ?", {2});
       },
       "cannot write to database " + fs::absolute(file).string() + ": it is read-only", "it is read-only"},

      {"unfinished write", [&] { Connection::openReadOnly(q(unfinished)); },
       "cannot open database " + unfinished.string() + ": an unfinished write lies beside it, left by the program that wrote it",
       "an unfinished write lies beside it, left by the program that wrote it"},
      {"schema SQLite cannot read", [&] { Connection::openReadOnly(q(broken)).tableNames(); },
       "cannot read database " + fs::absolute(broken).string() + ": it is damaged", "it is damaged"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what;
    } catch (const DbError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
      EXPECT_EQ(e.cause(), c.cause) << c.what;
      EXPECT_EQ(e.reason(), c.cause) << c.what;
    }
  }
  // The file can be read and written, but no journal can be made beside it: the folder's case alone.
  try {
    ReadOnlyDatabase readOnly(file, ReadOnlyDatabase::Media::Folder);
    Connection(q(file)).execute("UPDATE t SET a = ?", {2});
    ADD_FAILURE() << "written without a journal";
  } catch (const DbError& e) {
    EXPECT_EQ(e.what(), "cannot write to database " + fs::absolute(file).string() + ": its folder is read-only");
    EXPECT_EQ(e.reason(), "its folder is read-only");
    EXPECT_EQ(e.message(Language::Russian).toStdString(),
              "Не удалось записать в базу данных " + fs::absolute(file).string() + ": папка файла доступна только для чтения");
  }
  // A statement SQLite refuses is no failure of the file: told with SQLite's own words.
  try {
    Connection(q(file)).execute("INSERT INTO t (missing) VALUES (1)");
    ADD_FAILURE() << "no such column";
  } catch (const DbError& e) {
    EXPECT_EQ(e.cause(), "");
    EXPECT_EQ(e.reason(), "table t has no column named missing");
  }
}

// A program that speaks Russian tells every cause of a file in Russian, the file named once;
// the English words stay as they are.
TEST(DbFailureWords, EveryCauseOfAFileIsToldInRussianNamingTheFileOnce) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "vorek.mdb", "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  const fs::path damaged = makeDatabase(dir / "damaged.mdb", "CREATE TABLE t (a); PRAGMA writable_schema = ON;"
                                                             "UPDATE sqlite_master SET sql = 'CREATE TABLE t (' WHERE name = 't';");
  const fs::path unfinished = testing_support::copyWithUnfinishedWrite(file, dir / "copy");
  std::ofstream(dir / "text.mdb") << "not a database" << std::string(200, 'x');
  fs::create_directory(dir / "folder.mdb");
  const testing_support::NamedPipe pipe(dir / "pipe.mdb");
  std::ofstream(dir / "empty.mdb").flush();
  const fs::path beside = makeDatabase(dir / "beside.mdb", "CREATE TABLE t (a);");
  const testing_support::NamedPipe journal(dir / "beside.mdb-journal");
  const std::string absolute = fs::absolute(file).string();
  const struct {
    const char* what;
    std::function<void()> call;
    std::string russian;
  } cases[] = {
      {"held by another program",
       [&] {
         Connection own(q(file));
         testing_support::HeldDatabase held(file, testing_support::HeldDatabase::Hold::Writing);
         sqlite3_busy_timeout(detail::handleOf(own), 1);  // the lock is not let go: no need to wait for it
         own.execute("UPDATE t SET a = 2");
       },
       "Не удалось записать в базу данных " + absolute + ": файл занят другой программой"},
      {"read-only",
       [&] {
         ReadOnlyDatabase readOnly(file, ReadOnlyDatabase::Media::File);
         Connection(q(file)).execute("UPDATE t SET a = ?", {2});
       },
       "Не удалось записать в базу данных " + absolute + ": файл доступен только для чтения"},
      {"unfinished write", [&] { Connection::openReadOnly(q(unfinished)); },
       "Не удалось открыть базу данных " + unfinished.string() +
           ": рядом с файлом лежит незавершённая запись программы, которая его писала"},
      {"damaged", [&] { Connection::openReadOnly(q(damaged)).tableNames(); },
       "Не удалось прочитать базу данных " + fs::absolute(damaged).string() + ": файл повреждён"},
      {"not a database", [&] { Connection(q(dir / "text.mdb")); },
       "Не удалось открыть базу данных " + (dir / "text.mdb").string() + ": это не база данных"},
      {"disk full",
       [&] {
         Connection own(q(file));
         own.execute("PRAGMA max_page_count = " + QString::number(own.scalar("PRAGMA page_count").toInt()));
         own.execute("INSERT INTO t VALUES (zeroblob(100000))");
       },
       "Не удалось записать в базу данных " + absolute + ": диск переполнен"},
      {"named pipe", [&] { Connection(q(pipe.path())); },
       "Не удалось открыть базу данных " + pipe.path().string() + ": это именованный канал, а не обычный файл"},
      {"folder", [&] { Connection(q(dir / "folder.mdb")); },
       "Не удалось открыть базу данных " + (dir / "folder.mdb").string() + ": это папка"},
      {"not found", [&] { Connection(q(dir / "missing.mdb")); },
       "Не удалось открыть базу данных " + (dir / "missing.mdb").string() + ": файл не найден"},
      {"empty", [&] { Connection(q(dir / "empty.mdb")); },
       "Не удалось открыть базу данных " + (dir / "empty.mdb").string() + ": файл пуст"},
      {"pipe beside", [&] { Connection(q(beside)); },
       "Не удалось открыть базу данных " + beside.string() +
           ": beside.mdb-journal рядом с файлом: это именованный канал, а не обычный файл"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what;
    } catch (const DbError& e) {
      EXPECT_EQ(e.message(Language::Russian).toStdString(), c.russian) << c.what;
      EXPECT_EQ(e.message(Language::English), e.message()) << c.what;
      const std::string reason = e.reason(Language::Russian).toStdString();
      EXPECT_FALSE(reason.empty()) << c.what;
      EXPECT_TRUE(c.russian.ends_with(": " + reason)) << c.what << ": " << reason;
    }
  }
}

// Keeps the size of the files this process writes under `bytes` while it lives: a write past it
// fails as on a file system whose files cannot grow so large (EFBIG).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limit{bytes, before_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signalBefore_);
  }

 private:
  rlimit before_{};
  void (*signalBefore_)(int) = nullptr;
};

// A write the disk fails in its middle is told by what failed: a disk turned read-only, a file at
// the largest size the system allows, another file copied over the one being written (which SQLite
// meets as damage, while the file reads whole); never as a disk that merely failed, or damage.
TEST(DbFailureWords, AWriteTheDiskFailsInItsMiddleIsToldByWhatFailed) {
  const struct {
    const char* what;
    std::function<void(Connection&, const fs::path&, testing_support::FailingDisk&)> write;
    int code;
    QString english, russian;
  } cases[] = {
      {"read-only disk",
       [](Connection& c, const fs::path&, testing_support::FailingDisk& disk) {
         disk.failWrites(EROFS);
         c.execute("UPDATE t SET b = 'changed'");
       },
       kReadOnlyDisk, "its disk turned read-only while it was written",
       "диск с файлом стал доступен только для чтения во время записи"},
      {"file size limit",
       [](Connection& c, const fs::path& file, testing_support::FailingDisk&) {
         const FileSizeLimit limit(fs::file_size(file) + 4096);
         c.execute("INSERT INTO t VALUES (0, zeroblob(100000))");
       },
       kFileTooLarge, "it would grow past the largest file size the system allows",
       "файл стал бы больше наибольшего размера, который допускает система"},
      {"another file copied over it",
       [](Connection& c, const fs::path& file, testing_support::FailingDisk&) {
         c.execute("PRAGMA cache_size = 10");  // a file larger than the pages kept in memory
         c.begin();
         c.execute("UPDATE t SET b = 'changed' WHERE a < 50");
         const fs::path other = makeDatabase(file.parent_path() / "other.mdb", rowsScript(3000));
         std::ofstream(file, std::ios::binary | std::ios::trunc) << bytesOf(other);  // in place, as cp writes it
         c.execute("UPDATE t SET b = 'changed' WHERE a > 4000");
       },
       kOverwrittenFile, "another file was copied over it while it was in use",
       "пока файл был открыт, поверх него скопировали другой файл"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = makeDatabase(dir / "Rules.mdb", rowsScript(5000));
    testing_support::FailingDisk disk;
    Connection connection(q(file));
    EXPECT_EQ(connection.scalar("SELECT count(*) FROM t").toInt(), 5000);
    try {
      c.write(connection, file, disk);
      ADD_FAILURE() << "written";
    } catch (const DbError& e) {
      EXPECT_EQ(e.sqliteCode(), c.code) << e.what();
      EXPECT_EQ(e.message().toStdString(),
                ("cannot write to database " + q(fs::absolute(file)) + ": " + c.english).toStdString());
      EXPECT_EQ(e.message(Language::Russian).toStdString(),
                ("Не удалось записать в базу данных " + q(fs::absolute(file)) + ": " + c.russian).toStdString());
    }
  }
}

// A file from outside in write-ahead-log mode is read as it lies, with nothing made beside it,
// also from read-only media; one whose log holds a write another program has not folded in is
// read with it while that program has it open, and refused when the log has no index beside it
// (reading would make one and leave it).
TEST(DbOpenUntouched, LeavesNothingBesideTheFile) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "in.rul", "PRAGMA journal_mode=WAL; CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  const std::string bytes = bytesOf(file);
  for (const bool readOnlyMedia : {false, true}) {
    std::optional<ReadOnlyDatabase> media;
    if (readOnlyMedia) media.emplace(file, ReadOnlyDatabase::Media::Whole);
    EXPECT_EQ(Connection::openUntouched(q(file)).scalar("SELECT count(*) FROM t").toInt(), 1) << readOnlyMedia;
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.rul"}) << readOnlyMedia;
    EXPECT_EQ(bytesOf(file), bytes) << readOnlyMedia;
  }

  {
    sqlite3* writer = nullptr;  // another program, writing
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=0; INSERT INTO t VALUES (2);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Connection::openUntouched(q(file)).scalar("SELECT count(*) FROM t").toInt(), 2);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.rul", "in.rul-shm", "in.rul-wal"}));
    sqlite3_close(writer);
  }

  const fs::path unfolded = testing_support::copyWithUnfoldedLog(file, dir / "copy");
  try {
    Connection::openUntouched(q(unfolded));
    ADD_FAILURE() << "a log without its index was read";
  } catch (const DbError& e) {
    EXPECT_EQ(e.cause(), "an unfinished write lies beside it, left by the program that wrote it");
  }
  EXPECT_EQ(folderEntries(dir / "copy"), (std::vector<std::string>{"in.rul", "in.rul-wal"}));
}

// Looking at a file from outside keeps the locks this process holds on it (closing a descriptor of
// a file drops them all): a read under way here still keeps another program from writing it.
TEST(DbOpenUntouched, KeepsTheLocksThisProcessHoldsOnTheFile) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "in.rul", "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  sqlite3* reading = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &reading, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reading, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Connection::openUntouched(q(file)).scalar("SELECT count(*) FROM t").toInt(), 1);
  // The other program runs, and is refused for the lock: "Error: ... database is locked".
  const std::string write = "sqlite3 '" + file.string() + "' 'PRAGMA busy_timeout=0; INSERT INTO t VALUES (2);' 2>&1";
  std::string told;
  if (FILE* other = ::popen(write.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, other)) told += buffer;
    ::pclose(other);
  }
  EXPECT_NE(told.find("database is locked"), std::string::npos) << told;
  sqlite3_close_v2(reading);
  EXPECT_EQ(db_test::query(file, "SELECT count(*) FROM t"), "1");
}

}  // namespace
}  // namespace failure_words_test
