// A program killed in the middle of a write through the database layer, at every change it makes
// to the file or its journal: the file and its journal as they stood at that moment open whole,
// with the rows of before or after the write, and none is refused; an older backup of the file
// put back beside that journal opens with exactly its own rows, or the journal is refused by name
// with both files as they were.
#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "tests/platform/db/another_reader.h"
#include "tests/platform/db/beside_files.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <set>

using namespace platform::db;
using db_test::besideOf;
using db_test::makeDatabase;
using db_test::query;
using db_test::writeBytes;
using testing_support::readAll;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace killed_write_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// What a kill leaves: the file's bytes and its journal's (none when there is no journal).
struct LeftBehind {
  std::string file;
  std::optional<std::string> journal;
  bool operator<(const LeftBehind& other) const {
    return std::tie(file, journal) < std::tie(other.file, other.journal);
  }
};

// Takes the bytes of a database and its journal before every system call of SQLite's unix layer
// that changes a file: each is a state a kill at that moment leaves on disk.
class KillPoints {
 public:
  explicit KillPoints(const fs::path& database) {
    database_ = database;
    states_.clear();
    unix_ = sqlite3_vfs_find("unix");
    realWrite_ = reinterpret_cast<decltype(realWrite_)>(unix_->xGetSystemCall(unix_, "write"));
    realPwrite_ = reinterpret_cast<decltype(realPwrite_)>(unix_->xGetSystemCall(unix_, "pwrite"));
    realTruncate_ = reinterpret_cast<decltype(realTruncate_)>(unix_->xGetSystemCall(unix_, "ftruncate"));
    realUnlink_ = reinterpret_cast<decltype(realUnlink_)>(unix_->xGetSystemCall(unix_, "unlink"));
    realPwrite64_ = reinterpret_cast<decltype(realPwrite64_)>(unix_->xGetSystemCall(unix_, "pwrite64"));
    unix_->xSetSystemCall(unix_, "write", reinterpret_cast<sqlite3_syscall_ptr>(&write));
    unix_->xSetSystemCall(unix_, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&pwrite));
    unix_->xSetSystemCall(unix_, "ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(&truncate));
    unix_->xSetSystemCall(unix_, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&unlink));
    if (realPwrite64_) unix_->xSetSystemCall(unix_, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64));
  }
  ~KillPoints() {
    for (const char* call : {"write", "pwrite", "ftruncate", "unlink"}) unix_->xSetSystemCall(unix_, call, nullptr);
    if (realPwrite64_) unix_->xSetSystemCall(unix_, "pwrite64", nullptr);
  }
  static std::set<LeftBehind> states() { return states_; }

 private:
  static void take() {
    const fs::path journal = besideOf(database_, "-journal");
    states_.insert({readAll(database_), fs::exists(journal) ? std::optional(readAll(journal)) : std::nullopt});
  }
  static ssize_t write(int fd, const void* bytes, size_t count) { return take(), realWrite_(fd, bytes, count); }
  static ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at) {
    return take(), realPwrite_(fd, bytes, count, at);
  }
  static ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t at) {
    return take(), realPwrite64_(fd, bytes, count, at);
  }
  static int truncate(int fd, off_t size) { return take(), realTruncate_(fd, size); }
  static int unlink(const char* path) { return take(), realUnlink_(path); }

  static inline fs::path database_;
  static inline std::set<LeftBehind> states_;
  static inline sqlite3_vfs* unix_ = nullptr;
  static inline ssize_t (*realWrite_)(int, const void*, size_t) = nullptr;
  static inline ssize_t (*realPwrite_)(int, const void*, size_t, off_t) = nullptr;
  static inline int (*realTruncate_)(int, off_t) = nullptr;
  static inline int (*realUnlink_)(const char*) = nullptr;
  static inline ssize_t (*realPwrite64_)(int, const void*, size_t, off_t) = nullptr;
};

constexpr const char* kRows =
    "PRAGMA integrity_check; SELECT count(*), sum(a), group_concat(b) FROM (SELECT a, b FROM t ORDER BY a)";

// The rows as another program reads them, or the failure to read them.
std::string rowsOf(const fs::path& file) {
  try {
    return query(file, kRows);
  } catch (const std::exception& e) {
    return e.what();
  }
}

struct Write {
  const char* what;
  std::function<void(Connection&, const fs::path&)> run;
};

const Write kWrites[] = {
    {"a statement", [](Connection& c, const fs::path&) { c.execute("UPDATE t SET b = b || '+' WHERE a % 3 = 0"); }},
    {"a transaction that creates a table",
     [](Connection& c, const fs::path&) {
       Transaction t(c);
       c.execute("CREATE TABLE made (x)");
       c.execute("INSERT INTO made SELECT a FROM t");
       c.execute("DELETE FROM t WHERE a % 2 = 0");
       t.commit();
     }},
    {"a table replaced under another letter case",
     [](Connection& c, const fs::path&) {
       Transaction t(c);
       c.execute("CREATE TABLE staged AS SELECT a, b || '*' AS b FROM t");
       c.execute("DROP TABLE t");
       c.execute("CREATE TABLE T (a INTEGER, b TEXT)");
       c.execute("INSERT INTO T SELECT a, b FROM staged");
       c.execute("DROP TABLE staged");
       t.commit();
     }},
    {"a commit while another program reads",
     [](Connection& c, const fs::path& file) {
       db_test::AnotherReader reader(file);
       reader.readUntilAWaitEnds();
       c.execute("UPDATE t SET b = 'while read' WHERE a < 50");
     }},
    // More pages than the cache holds: still kept in memory until the commit journals page 1, so
    // that no page of this file's later state can be played into an older backup.
    {"a transaction larger than the cache",
     [](Connection& c, const fs::path&) {
       c.execute("PRAGMA cache_size=1");
       Transaction t(c);
       c.execute("UPDATE t SET b = upper(b) WHERE a IN (5, 200, 395)");
       t.commit();
     }},
    // The rebuilt file is copied back through the journal, page 1 first.
    {"a compaction",
     [](Connection& c, const fs::path& file) {
       c.execute("DELETE FROM t WHERE a % 4 = 0");
       compactDatabase(file);
     }},
};

// No index: pages of another state of the file read as a sound table, so that only the journal
// itself can tell whether it belongs to the file.
fs::path database(const fs::path& file) {
  return makeDatabase(file,
                      "CREATE TABLE t (a INTEGER, b TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                      " INSERT INTO t SELECT i, hex(randomblob(100)) FROM n;");
}

fs::path laidOut(const fs::path& folder, const std::string& file, const std::optional<std::string>& journal) {
  fs::create_directories(folder);
  const fs::path path = folder / "MirelRules.mdb";
  writeBytes(path, file);
  if (journal) writeBytes(besideOf(path, "-journal"), *journal);
  return path;
}

TEST(DbKilledWrite, EveryStateAKillLeavesOpensWholeAndAnOlderBackupKeepsItsOwnRows) {
  for (const Write& write : kWrites) {
    SCOPED_TRACE(write.what);
    TempDir dir;
    const fs::path file = database(dir / "MirelRules.mdb");
    const std::string backup = readAll(file), backupRows = rowsOf(file);
    // Later writes that keep every row's size: the backup's pages hold the same rows in the same
    // places, so that pages of the later state fit into it as its own would.
    db_test::runScript(file, "UPDATE t SET b = lower(b) WHERE a % 5 = 0");
    db_test::runScript(file, "UPDATE t SET a = a + 1000 WHERE a > 380");
    const std::string before = rowsOf(file);
    {
      Connection connection(q(file));
      const KillPoints kills(file);
      write.run(connection, file);
    }
    const std::string after = rowsOf(file);
    ASSERT_NE(before, after);
    const std::set<LeftBehind> states = KillPoints::states();
    ASSERT_GT(states.size(), 2u);
    int n = 0, refused = 0;
    for (const LeftBehind& state : states) {
      SCOPED_TRACE(++n);
      const fs::path killed = laidOut(dir / ("killed" + std::to_string(n)), state.file, state.journal);
      EXPECT_NO_THROW(Connection(q(killed)).scalar("SELECT count(*) FROM sqlite_master"));
      const std::string rows = rowsOf(killed);
      EXPECT_TRUE(rows == before || rows == after) << rows;
      if (!state.journal) continue;
      const fs::path restored = laidOut(dir / ("restored" + std::to_string(n)), backup, state.journal);
      try {
        Connection(q(restored)).scalar("SELECT count(*) FROM t");
      } catch (const DbError& e) {
        ++refused;
        EXPECT_EQ(e.sqliteCode(), kDamagingJournal) << e.what();
        EXPECT_TRUE(e.message().contains("MirelRules.mdb-journal beside it is not this database's journal"))
            << e.what();
        EXPECT_TRUE(readAll(restored) == backup);
        EXPECT_TRUE(readAll(besideOf(restored, "-journal")) == *state.journal);
        continue;
      }
      EXPECT_EQ(rowsOf(restored), backupRows);
    }
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
}  // namespace killed_write_test
