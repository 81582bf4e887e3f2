// A database handled as one file, the way people handle them: copied, restored from a backup over
// itself, deleted and put back, while another program reads it or a journal or log lies beside it
// under the same name. The file at the path always reads whole with its own rows; a log or
// journal left at the path by another file is refused before it is played, and both files stay as
// they were.
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "tests/platform/db/another_reader.h"
#include "tests/platform/db/beside_files.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/database_states.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

using namespace platform::db;
using db_test::besideOf;
using db_test::makeDatabase;
using db_test::runScript;
using db_test::writeBytes;
using testing_support::readAll;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace one_file_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// What another program reads in the file: its check and its rows.
std::string shows(const fs::path& file, const std::string& sql) { return db_test::sqlite3Shows(file, "PRAGMA integrity_check; " + sql); }

constexpr const char* kRows = "SELECT count(*), count(DISTINCT b), sum(a) FROM t";

// A database as the suite keeps it, in rollback-journal mode, with `rows` rows of an index.
fs::path database(const fs::path& file, int rows) {
  return makeDatabase(file,
                      "CREATE TABLE t (a INTEGER, b TEXT); CREATE INDEX t_b ON t(b);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(rows) + ") INSERT INTO t SELECT i, hex(randomblob(40)) FROM n;");
}

// The companions of a file as a program of an earlier version, or another tool, leaves them when
// it ends without folding its log (killed, or the machine lost power): `write` runs on a plain
// connection that never folds, and the log and its index are kept as they stood before that
// connection closed.
struct LeftLog {
  std::string log, index;
};
LeftLog leaveLog(const fs::path& file, const std::string& write) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const std::string script = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + write;
  EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  LeftLog left{readAll(besideOf(file, "-wal")), readAll(besideOf(file, "-shm"))};
  sqlite3_close(db);
  return left;
}

// Puts a copy of `backup` at the path of `file`, the two ways people do it.
enum class Restore { RenamedOver, DeletedThenCopied };
void restore(const fs::path& backup, const fs::path& file, Restore how) {
  if (how == Restore::RenamedOver) {
    const fs::path copy = file.parent_path() / "restoring.tmp";
    fs::copy_file(backup, copy);
    fs::rename(copy, file);
  } else {
    fs::remove(file);
    fs::copy_file(backup, file);
  }
}

enum class Write { Statement, Transaction, WhileReading, WhileAnotherReads };

const char* named(Write write) {
  switch (write) {
    case Write::Statement: return ", one statement";
    case Write::Transaction: return ", transaction";
    case Write::WhileReading: return ", while reading";
    case Write::WhileAnotherReads: return ", while another program reads";
  }
  return "";
}

// After a commit the file is replaced by a backup, renamed over it or deleted and copied back:
// the backup reads whole with its own rows, whether the program still holds its connection or
// has closed it, after a change of its own, a transaction, a change made while it read, or one made
// while another program read (that program stays connected). Nothing lies beside the file after
// the commit, and the next write through a new connection writes into the backup.
TEST(DbOneFile, ACommittedChangeStaysWithItsFileWhenACopyIsPutAtThePath) {
  for (const Restore how : {Restore::RenamedOver, Restore::DeletedThenCopied}) {
    for (const bool closed : {false, true}) {
      for (const Write write : {Write::Statement, Write::Transaction, Write::WhileReading, Write::WhileAnotherReads}) {
        SCOPED_TRACE(std::string(how == Restore::RenamedOver ? "renamed over" : "deleted and copied back") +
                     (closed ? ", closed" : ", held") + named(write));
        TempDir dir;
        const fs::path file = database(dir / "MirelRules.mdb", 300);
        const fs::path backup = dir / "backup.mdb";
        fs::copy_file(file, backup);
        const std::string own = shows(backup, kRows);
        db_test::AnotherReader other(file);
        std::optional<Connection> connection(std::in_place, q(file));
        if (write == Write::Transaction) {
          Transaction t(*connection);
          connection->execute("DELETE FROM t WHERE a % 3 = 0");
          connection->execute("UPDATE t SET b = 'changed' WHERE a % 3 = 1");
          t.commit();
        } else {
          std::optional<Reader> reading;
          if (write == Write::WhileReading) {
            ASSERT_TRUE(reading.emplace(*connection, "SELECT a FROM t").next());
          }
          if (write == Write::WhileAnotherReads) other.readUntilAWaitEnds();
          connection->execute("UPDATE t SET b = 'changed', a = -a WHERE a > 100");
        }
        EXPECT_EQ(other.reads("SELECT count(*) FROM t WHERE b = 'changed'"),
                  write == Write::Transaction ? "100" : "200");
        for (const char* suffix : {"-journal", "-wal", "-shm"})
          EXPECT_FALSE(fs::exists(besideOf(file, suffix))) << suffix;
        restore(backup, file, how);
        if (closed) connection.reset();
        EXPECT_EQ(shows(file, kRows), own);
        connection.reset();
        EXPECT_EQ(shows(file, kRows), own);
        EXPECT_TRUE(readAll(file) == readAll(backup));
        Connection next(q(file));
        next.execute("UPDATE t SET b = 'next' WHERE a = 1");
        EXPECT_EQ(next.scalar("SELECT count(*) FROM t WHERE b = 'changed'").toInt(), 0);
      }
    }
  }
}

// A connection to a file that was replaced leaves alone what another program has since written
// to the file now at the path, when it closes or is refused a write.
TEST(DbOneFile, TheFileNowAtThePathKeepsAnotherProgramsChangeWhenAConnectionToTheOldOneEnds) {
  for (const bool refusedWrite : {false, true}) {
    SCOPED_TRACE(refusedWrite ? "refused write" : "close");
    TempDir dir;
    const fs::path file = database(dir / "vorek.mdb", 300);
    std::optional<Connection> old(std::in_place, q(file));
    old->execute("UPDATE t SET b = 'old file' WHERE a = 1");
    restore(file, file, Restore::RenamedOver);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "UPDATE t SET b = 'new file' WHERE a = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    if (refusedWrite) {
      EXPECT_THROW(old->execute("UPDATE t SET b = 'lost' WHERE a = 3"), DbError);
    }
    old.reset();
    sqlite3_close(other);
    EXPECT_EQ(shows(file, "SELECT b FROM t WHERE a IN (1, 2) ORDER BY a"), "ok\nold file\nnew file\n");
  }
}

// How an open that meets what lies beside the file ended: refused with both files as they were,
// or opened with the file's own rows and whole.
void expectRefusedUntouchedOrOwn(const fs::path& file, const char* suffix, const std::function<void()>& open, const std::string& own) {
  const std::string before = readAll(file), companion = readAll(besideOf(file, suffix));
  try {
    open();
  } catch (const DbError& e) {
    EXPECT_TRUE(readAll(file) == before);
    EXPECT_TRUE(readAll(besideOf(file, suffix)) == companion);
    const std::string name = file.filename().string() + suffix;
    EXPECT_TRUE(e.message().contains(QString::fromStdString(name + " beside it is not this database's"))) << e.what();
    EXPECT_TRUE(e.message().contains(QString::fromStdString("move " + name + " away"))) << e.what();
    EXPECT_TRUE(e.message(Language::Russian).contains(QString::fromStdString(name + " рядом с файлом — не"))) << e.message(Language::Russian).toStdString();
    EXPECT_TRUE(existingDatabaseRefusal(file).startsWith(QString::fromStdString(name + " beside it is not"))) << existingDatabaseRefusal(file).toStdString();
    return;
  }
  EXPECT_EQ(shows(file, kRows), own);
}

// A log or journal at the path that is not the file's own: another database's log (alone, or with
// its index), the log a killed program left beside an older copy restored over its file, and
// another database's journal beside a file in rollback-journal mode. SQLite would play each into
// the file; every way of opening refuses it or opens the file whole with its own rows.
TEST(DbOneFile, ALogOrJournalThatIsNotTheFilesOwnIsRefusedBeforeItIsPlayed) {
  TempDir dir;
  const fs::path other = makeDatabase(dir / "vorek.mdb", "PRAGMA journal_mode=WAL; CREATE TABLE allm (id INTEGER PRIMARY KEY, mark TEXT);");
  const LeftLog otherLog = leaveLog(other, "CREATE TABLE categs (x); INSERT INTO allm (mark) SELECT b FROM (SELECT hex(randomblob(30)) AS b "
                                           "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) SELECT i FROM n));");
  const std::string otherJournal =
      readAll(besideOf(testing_support::copyWithUnfinishedWrite(makeDatabase(dir / "plain.mdb", "CREATE TABLE p (x);"), dir / "cut"), "-journal"));
  const struct {
    const char* what;
    const char* suffix;
    std::function<void(const fs::path&)> leave;
  } cases[] = {
      {"another database's log", "-wal", [&](const fs::path& file) { writeBytes(besideOf(file, "-wal"), otherLog.log); }},
      {"another database's log and its index", "-wal",
       [&](const fs::path& file) {
         writeBytes(besideOf(file, "-wal"), otherLog.log);
         writeBytes(besideOf(file, "-shm"), otherLog.index);
       }},
      {"a killed program's log beside an older copy", "-wal",
       [&](const fs::path& file) {
         const fs::path backup = fs::path(file).concat(".bak");
         fs::copy_file(file, backup);
         runScript(file, "DELETE FROM t WHERE a % 2 = 0; INSERT INTO t SELECT a + 5000, hex(randomblob(60)) FROM t;");
         const LeftLog left = leaveLog(file, "UPDATE t SET b = hex(randomblob(50)) WHERE a % 3 = 0; DELETE FROM t WHERE a > 5600;");
         fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
         writeBytes(besideOf(file, "-wal"), left.log);
         writeBytes(besideOf(file, "-shm"), left.index);
       }},
      {"another database's journal beside a file in rollback-journal mode", "-journal",
       [&](const fs::path& file) {
         runScript(file, "PRAGMA journal_mode=DELETE");
         writeBytes(besideOf(file, "-journal"), otherJournal);
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directories(folder);
    const fs::path file = database(folder / "MirelRules.mdb", 1500);
    const std::string own = shows(file, kRows);
    c.leave(file);
    const std::function<void()> ways[] = {
        [&] { Connection connection(q(file)); },
        [&] { Connection::openReadOnly(q(file)); },
        [&] { Connection::openUntouched(q(file)); },
        [&] { Connection(q(other)).attachReadOnly("x", q(file)); },
    };
    for (const auto& open : ways) {
      SCOPED_TRACE(c.what);
      expectRefusedUntouchedOrOwn(file, c.suffix, open, own);
    }
  }
}

// A log that an earlier version left, which proves by its page 1 that it continues the file: a
// checkpoint cut short leaves part of the log's pages in the file and the whole log beside it; a
// killed write leaves its unfinished pages after the committed ones. Both are recovered.
TEST(DbOneFile, AnEarlierVersionsLogThatContinuesTheFileIsRecovered) {
  TempDir dir;
  const fs::path file = database(dir / "vorek.mdb", 1500);
  const LeftLog left = leaveLog(file, "DELETE FROM t WHERE a % 2 = 0; UPDATE t SET b = 'kept' WHERE a = 1; CREATE TABLE made (x);");
  const std::string expected = "ok\n750|750|562500\n";
  for (const bool checkpointCutShort : {false, true}) {
    SCOPED_TRACE(checkpointCutShort ? "checkpoint cut short" : "write killed");
    const fs::path folder = dir / (checkpointCutShort ? "checkpoint" : "write");
    fs::create_directories(folder);
    const fs::path copy = folder / "vorek.mdb";
    fs::copy_file(file, copy);
    std::string log = left.log;
    if (checkpointCutShort) {
      // The first frame's page written into the file, as a checkpoint writes them one by one.
      const auto bigEndian = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(log[at])) << 24 | std::uint32_t(std::uint8_t(log[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(log[at + 2])) << 8 | std::uint8_t(log[at + 3]);
      };
      const std::uint32_t pageSize = bigEndian(8), page = bigEndian(32);
      std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(std::streamoff(page - 1) * pageSize);
      f.write(log.data() + 56, pageSize);
    } else {
      log += std::string(4096 + 24, '\x5a');  // a frame the killed write did not finish
    }
    writeBytes(besideOf(copy, "-wal"), log);
    Connection connection(q(copy));
    EXPECT_EQ(connection.scalar("SELECT b FROM t WHERE a = 1").toString(), "kept");
    EXPECT_EQ(connection.findTable("made"), "made");
    EXPECT_EQ(shows(copy, kRows), expected);
  }
}

// Another program's database put in the place of the program's own: told as not the program's
// when it reads a table it lacks, and left byte for byte as it was; a write keeps it one file.
TEST(DbOneFile, AFileThatIsNotTheProgramsDatabaseStaysAsItWas) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "MirelRules.mdb", "CREATE TABLE unrelated (x); INSERT INTO unrelated VALUES (1);");
  const std::string before = readAll(file);
  {
    Connection connection(q(file));
    EXPECT_THROW(connection.requireOwnTable("RulesNew"), DbError);
    EXPECT_THROW(connection.scalar("SELECT count(*) FROM RulesSubtypes"), DbError);
  }
  EXPECT_TRUE(readAll(file) == before);
  Connection connection(q(file));
  connection.execute("INSERT INTO unrelated VALUES (2)");
  EXPECT_EQ(readAll(file).at(18), 1) << "a file the program writes keeps its rollback journal";
  for (const char* suffix : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(besideOf(file, suffix))) << suffix;
}

}  // namespace
}  // namespace one_file_test
