// Waits for another program's lock: one wait per refused statement, with the program's hooks
// told while it lasts, and the statement going on as soon as the lock is let go.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace platform::db;

namespace {

// A connection of "another program" that holds the write lock of a file (BEGIN IMMEDIATE), or the
// file whole (BEGIN EXCLUSIVE, as a commit holds it), until it lets go.
class Holder {
 public:
  explicit Holder(const std::filesystem::path& file, const char* begin = "BEGIN IMMEDIATE") {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, begin, nullptr, nullptr, nullptr);
  }
  ~Holder() { sqlite3_close(db_); }
  void letGo() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// Counts what the hooks are told, and removes them at the end.
struct CountedHooks {
  explicit CountedHooks(std::function<void()> whileWaiting = {}) : during(std::move(whileWaiting)) {
    setLockWaitHooks({[this] { ++began; }, [this] { ++waiting; if (during) during(); }, [this] { ++ended; }});
  }
  ~CountedHooks() { setLockWaitHooks({}); }
  int began = 0, waiting = 0, ended = 0;
  std::function<void()> during;
};

TEST(LockWait, AHeldFileIsWaitedForOnceWithTheHooksToldAndThenRefusedAsInUse) {
  const struct {
    const char* what;
    const char* hold;
    const char* sql;
    const char* action;
  } cases[] = {
      {"a write while another program writes", "BEGIN IMMEDIATE", "INSERT INTO t VALUES (1)",
       "cannot write to database "},
      {"a read while another program holds the file", "BEGIN EXCLUSIVE", "SELECT count(*) FROM t",
       "cannot read database "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const auto file = db_test::makeDatabase(dir / "held.mdb", "CREATE TABLE t(x);");
    Connection own(QString::fromStdString(file.string()));
    Holder other(file, c.hold);
    CountedHooks hooks;
    try {
      own.execute(c.sql);
      FAIL() << "the statement went through a held lock";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.inUse()) << e.message().toStdString();
      EXPECT_EQ(e.message().toStdString(), c.action + file.string() + ": it is in use by another program");
    }
    EXPECT_EQ(hooks.began, 1);
    EXPECT_EQ(hooks.ended, 1);
    // Told again and again through the 5 s (every 50 ms, on a machine that is not loaded).
    EXPECT_GE(hooks.waiting, 10);
    other.letGo();
    EXPECT_EQ(db_test::query(file, "SELECT count(*) FROM t"), "0");
  }
}

TEST(LockWait, TheStatementGoesOnWhenTheLockIsLetGoDuringTheWait) {
  testing_support::TempDir dir;
  const auto file = db_test::makeDatabase(dir / "held.mdb", "CREATE TABLE t(x);");
  Connection own(QString::fromStdString(file.string()));
  Holder other(file);
  CountedHooks hooks;
  // The other program lets go while the hooks run: they may use other connections.
  hooks.during = [&] {
    if (hooks.waiting == 3) other.letGo();
  };
  EXPECT_EQ(own.execute("INSERT INTO t VALUES (1)"), 1);
  EXPECT_EQ(hooks.began, 1);
  EXPECT_EQ(hooks.waiting, 3);
  EXPECT_EQ(hooks.ended, 1);
  EXPECT_EQ(db_test::query(file, "SELECT count(*) FROM t"), "1");
  own.execute("INSERT INTO t VALUES (2)");  // no wait, nothing told
  EXPECT_EQ(hooks.began, 1);
}

}  // namespace
