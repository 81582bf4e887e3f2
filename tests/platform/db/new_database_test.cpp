// Writing a database file whole: the result is one self-contained file; a failure or a refused
// rename leaves the old file as it was and no temporary file beside it.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <fstream>
#include <stdexcept>

using namespace platform::db;
using db_test::query;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Passed to writeNewDatabase as the step that fills the new file. CREATE TABLE has no IF NOT
// EXISTS, so it needs a database without a table t. The Cyrillic value shows whether non-ASCII
// text survives.
void fillTwoRows(Connection& db) {
  db.execute("CREATE TABLE t (a TEXT)");
  db.execute("INSERT INTO t VALUES ('Балка'), ('b')");
}

// Counts direct entries only, without descending into subfolders, so a leftover temporary file or
// journal raises the number by one.
size_t entriesIn(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

TEST(DbNewDatabase, ReplacesTheFileWithOneSelfContainedFileKeepingItsPermissions) {
  TempDir dir;
  const fs::path target = dir.path() / "out.rul";
  db_test::makeDatabase(target, "CREATE TABLE old (x)");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  writeNewDatabase(target, fillTwoRows);
  // One result per line: both rows in the new file, a header that does not ask for WAL, and no
  // free pages.
  EXPECT_EQ(query(target, "SELECT group_concat(a) FROM t; PRAGMA journal_mode; PRAGMA freelist_count"), "Балка,b\ndelete\n0");
  EXPECT_EQ(query(target, "SELECT count(*) FROM sqlite_master WHERE name = 'old'"), "0");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(DbNewDatabase, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const fs::path target = dir.path() / "out.rul";
  db_test::makeDatabase(target, "CREATE TABLE old (x); INSERT INTO old VALUES (1)");
  // The comma expression throws only after both rows are in, so the failure meets a partly filled
  // file; the exception must reach the caller with its own type.
  EXPECT_THROW(writeNewDatabase(target, [](Connection& db) { fillTwoRows(db), throw std::runtime_error("stop"); }), std::runtime_error);
  EXPECT_THROW(writeNewDatabase(target, [](Connection& db) { db.execute("CREATE TABLE broken ("); }), DbError);
  EXPECT_EQ(query(target, "SELECT x FROM old"), "1");
  EXPECT_EQ(entriesIn(dir.path()), 1u);
  // A folder in the way: the rename is refused.
  fs::create_directories(dir.path() / "in the way" / "x");
  EXPECT_THROW(writeNewDatabase(dir.path() / "in the way", fillTwoRows), DbError);
  // out.rul and the folder itself; the nested x is not counted.
  EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST(DbNewDatabase, CopiesFromSourcesAttachedReadOnly) {
  TempDir dir;
  const fs::path source = db_test::makeDatabase(dir.path() / "Правила.mdb", "PRAGMA journal_mode=WAL; CREATE TABLE s (a); INSERT INTO s VALUES ('x'), ('y');");
  // Stays open to the end of the test: SQLite removes -wal and -shm when the last connection
  // closes, so the later readers of the source leave them in place.
  Connection reading = Connection::openReadOnly(QString::fromStdString(source.string()));  // as the export reads it
  EXPECT_EQ(reading.scalar("SELECT count(*) FROM s").toInt(), 2);
  const fs::path target = dir.path() / "out.rul";
  writeNewDatabase(target, {{"src", QString::fromStdString(source.string())}}, [](Connection& db) {
    db.execute("CREATE TABLE t (a TEXT)");
    db.execute("INSERT INTO main.t (a) SELECT a FROM src.s ORDER BY a DESC");
    // Caught inside the callback, so the refused delete does not abort the write and the target is
    // still completed.
    EXPECT_THROW(db.execute("DELETE FROM src.s"), DbError);
  });
  EXPECT_EQ(query(target, "SELECT group_concat(a) FROM t; PRAGMA database_list"), "y,x\n0|main|" + fs::absolute(target).string());
  EXPECT_EQ(query(source, "SELECT count(*) FROM s"), "2");
  EXPECT_EQ(entriesIn(dir.path()), 4u);  // the source with its -wal and -shm beside it
  // A missing source, or one that is no database, leaves no file either.
  std::ofstream(dir.path() / "text.mdb") << "not a database";
  for (const char* bad : {"missing.mdb", "text.mdb"})
    EXPECT_THROW(writeNewDatabase(dir.path() / "bad.rul", {{"src", QString::fromStdString((dir.path() / bad).string())}}, fillTwoRows),
                 DbError) << bad;
  // The four from before plus text.mdb: neither bad.rul nor an empty missing.mdb was created.
  EXPECT_EQ(entriesIn(dir.path()), 5u);
}

TEST(DbNewDatabase, AttachingRefusesTakenNamesAndOpenTransactions) {
  TempDir dir;
  // In an SQLite URI filename %3F decodes to a question mark, so passing this name on unescaped
  // would look for a different file.
  const fs::path source = db_test::makeDatabase(dir.path() / "a b%3F.mdb", "CREATE TABLE s (a); INSERT INTO s VALUES (1)");
  Connection own(QString::fromStdString(db_test::makeDatabase(dir.path() / "own.mdb", "CREATE TABLE t (a)").string()));
  own.attachReadOnly("src", QString::fromStdString(source.string()));
  EXPECT_EQ(own.scalar("SELECT a FROM src.s").toInt(), 1);  // the name is taken as it is, "%3F" included
  EXPECT_THROW(own.attachReadOnly("src", QString::fromStdString(source.string())), DbError);
  own.begin();
  // SQLite cannot detach inside a transaction; the same call succeeds after the rollback, so src
  // stayed attached through the refusal.
  EXPECT_THROW(own.detach("src"), DbError);
  own.rollback();
  own.detach("src");
  EXPECT_THROW(own.scalar("SELECT a FROM src.s"), DbError);
}

}  // namespace

