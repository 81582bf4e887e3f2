// Database files changed by something outside the program: another file's journal put beside
// one, the file replaced or deleted while it is open, a pipe or a link swapped into its place or
// beside it, another database put in its place. Each is refused, told for what it is, and writes
// nothing; the suite's own interrupted writes are recovered as before.
#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "tests/platform/db/beside_files.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/database_states.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

using namespace platform::db;
using db_test::besideOf;
using db_test::makeDatabase;
using db_test::query;
using db_test::sqlite3Shows;
using db_test::writeBytes;
using testing_support::readAll;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace changed_underneath_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A database with `rows` rows, as the suite keeps it (rollback journal), or as an earlier version
// kept it (write-ahead log).
fs::path database(const fs::path& file, int rows, const char* journalMode = "DELETE") {
  return makeDatabase(file, std::string("PRAGMA journal_mode=") + journalMode +
                                "; CREATE TABLE t (a INTEGER, b TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(rows) + ") INSERT INTO t SELECT i, hex(randomblob(40)) FROM n;");
}
fs::path walDatabase(const fs::path& file, int rows) { return database(file, rows, "WAL"); }

// The file and its journal as SQLite leaves them when the process ends right before it removes
// the journal at the end of `statement` (a switch of the journal mode, say): a VFS over the unix
// one keeps their bytes at that moment.
struct CutShort {
  static inline std::string file, journal;
  static inline int (*removeFile)(sqlite3_vfs*, const char*, int) = nullptr;
  static int keepThenRemove(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    const std::string path = name;
    if (path.ends_with("-journal")) {
      journal = readAll(path);
      file = readAll(path.substr(0, path.size() - 8));
    }
    return removeFile(vfs, name, syncFolder);
  }
  static void leave(const fs::path& database, const char* statement) {
    static sqlite3_vfs vfs = [] {
      sqlite3_vfs v = *sqlite3_vfs_find("unix");
      v.zName = "cut-short-at-journal-removal";
      removeFile = v.xDelete;
      v.xDelete = &keepThenRemove;
      return v;
    }();
    if (!sqlite3_vfs_find(vfs.zName)) sqlite3_vfs_register(&vfs, 0);
    journal.clear();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, vfs.zName), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_FALSE(journal.empty());
    writeBytes(database, file);
    writeBytes(besideOf(database, "-journal"), journal);
  }
};

// The header's file format versions: 2 in write-ahead-log mode, 1 in rollback-journal mode.
int headerMode(const fs::path& file) { return readAll(file).at(18); }

// The journal of a write of another database that ended before it finished, put beside a
// database in write-ahead-log mode (a copy restored from a backup, another installation's file):
// SQLite would play it back into the file. Refused, naming the journal and what to do; the file
// and the journal stay as they are, whatever the size of the file.
TEST(DbChangedUnderneath, AJournalThatIsNotTheDatabasesOwnIsRefusedAndNothingIsWritten) {
  TempDir dir;
  const fs::path other = makeDatabase(dir / "other.mdb", "CREATE TABLE o (x); INSERT INTO o VALUES (1);");
  const std::string foreign = readAll(besideOf(testing_support::copyWithUnfinishedWrite(other, dir / "interrupted"), "-journal"));
  ASSERT_GT(foreign.size(), 0u);
  for (const int rows : {1, 3000}) {
    SCOPED_TRACE(rows);
    const fs::path file = walDatabase(dir / (std::to_string(rows) + "MirelRules.mdb"), rows);
    const std::string before = readAll(file);
    writeBytes(besideOf(file, "-journal"), foreign);
    const std::string journal = file.filename().string() + "-journal";
    const struct {
      const char* how;
      std::function<void()> open;
    } ways[] = {
        {"read-write", [&] { Connection c(q(file)); }},
        {"read-only", [&] { Connection::openReadOnly(q(file)); }},
        {"untouched", [&] { Connection::openUntouched(q(file)); }},
        {"attached", [&] { Connection(q(other)).attachReadOnly("x", q(file)); }},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.how);
      try {
        way.open();
        ADD_FAILURE() << "opened";
      } catch (const DbError& e) {
        EXPECT_EQ(e.sqliteCode(), kForeignJournal);
        const std::string english = journal + " beside it is not this database's journal (the database keeps a write-ahead log), "
                                              "and playing it back would damage it: move " + journal +
                                    " away, or delete it if the database is known to be good";
        EXPECT_TRUE(e.message().endsWith(QString::fromStdString(file.string() + ": " + english))) << e.what();
        EXPECT_EQ(e.reason().toStdString(), english);
        EXPECT_TRUE(e.message(Language::Russian).contains(QString::fromStdString(journal) + " рядом с файлом — не журнал этой базы данных"))
            << e.message(Language::Russian).toStdString();
        EXPECT_EQ(e.message(Language::Russian).count(q(file.filename())), 3);  // the file, and the journal twice
      }
      EXPECT_EQ(readAll(file), before);
      EXPECT_EQ(readAll(besideOf(file, "-journal")), foreign);
      EXPECT_FALSE(fs::exists(besideOf(file, "-wal")));
    }
    // Pelvar's driver opens the file itself: the layer's check before it says the same.
    EXPECT_TRUE(existingDatabaseRefusal(file).startsWith(QString::fromStdString(journal + " beside it is not this database's journal")));
  }
}

// What SQLite itself leaves beside a file is recovered as before: a switch of the journal mode
// cut short (the header already says what the switch writes, the journal restores page 1), a
// write cut short in rollback-journal mode, and a write-ahead log never folded in.
TEST(DbChangedUnderneath, TheSuitesOwnInterruptedWritesAreRecoveredAsBefore) {
  TempDir dir;
  const struct {
    const char* what;
    std::function<fs::path(const fs::path&)> leave;
    int mode;  // the header's mode as the write left it
  } cases[] = {
      {"switch to the write-ahead log",
       [](const fs::path& file) {
         CutShort::leave(file, "PRAGMA journal_mode=WAL");
         return file;
       },
       2},
      {"switch back to the rollback journal (compaction's first step)",
       [](const fs::path& file) {
         db_test::runScript(file, "PRAGMA journal_mode=WAL");
         CutShort::leave(file, "PRAGMA journal_mode=DELETE");
         return file;
       },
       1},
      {"write in rollback-journal mode",
       [](const fs::path& file) { return testing_support::copyWithUnfinishedWrite(file, file.parent_path() / "cut"); }, 1},
      {"write in the write-ahead log", [](const fs::path& file) { return testing_support::copyWithUnfoldedLog(file, file.parent_path() / "log"); },
       2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directories(folder);
    const fs::path file = c.leave(makeDatabase(folder / "Rules.mdb", "CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);"));
    ASSERT_EQ(headerMode(file), c.mode);
    Connection connection(q(file));
    EXPECT_EQ(connection.scalar("SELECT group_concat(a) FROM t").toString(), "1,2");
    EXPECT_EQ(connection.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_FALSE(fs::exists(besideOf(file, "-journal")));
  }
}

// Replaced by a copy renamed over it (a restore by a file manager or a sync tool), or deleted,
// while a connection has it open: every way of writing is refused with the cause, nothing goes
// into the file now at the path, and another program reading that file sees it as it was put
// there (not with the pages of the old one's log, which lay at the same path).
TEST(DbChangedUnderneath, WritesAfterTheFileWasReplacedOrDeletedAreRefused) {
  const char* writes[] = {"execute", "transaction", "recordset post", "recordset delete"};
  for (const bool replaced : {true, false}) {
    for (std::size_t w = 0; w < std::size(writes); ++w) {
      SCOPED_TRACE(std::string(replaced ? "replaced, " : "deleted, ") + writes[w]);
      TempDir dir;
      const fs::path file = database(dir / "vorek.mdb", 3);
      Connection connection(q(file));
      Recordset rows(connection, "SELECT a, b FROM t ORDER BY a", {}, LockType::Optimistic);
      connection.execute("UPDATE t SET b = 'old file' WHERE a = 1");
      if (replaced) {
        const fs::path copy = makeDatabase(dir / "copy.mdb", "CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'restored'), (2, 'r'), (3, 'r');");
        fs::rename(copy, file);
      } else {
        fs::remove(file);
      }
      const std::function<void()> tries[] = {
          [&] { connection.execute("UPDATE t SET b = 'lost' WHERE a = 1"); },
          [&] {
            Transaction transaction(connection);
            connection.execute("UPDATE t SET b = 'lost' WHERE a = 1");
            transaction.commit();
          },
          [&] {
            rows.setValue("b", "lost");
            rows.post();
          },
          [&] { rows.deleteCurrent(); },
      };
      try {
        tries[w]();
        ADD_FAILURE() << "written";
      } catch (const DbError& e) {
        EXPECT_EQ(e.message().toStdString(), "cannot write to database " + file.string() + ": it was moved or deleted while it was open");
        EXPECT_EQ(e.message(Language::Russian).toStdString(),
                  "Не удалось записать в базу данных " + file.string() + ": файл перемещён или удалён, пока был открыт");
      }
      rows.cancel();
      if (replaced) {
        EXPECT_EQ(sqlite3Shows(file, "SELECT a, b FROM t ORDER BY a"), "1|restored\n2|r\n3|r\n");
      } else {
        EXPECT_FALSE(fs::exists(file));
      }
    }
  }
}

// Puts something else in the place of a file the moment SQLite opens it, after every check by
// name: the open() of SQLite's unix VFS is wrapped for the test.
struct SwappedAtOpen {
  static inline std::string target;
  static inline fs::path replacement, stash;
  static inline int (*previousOpen)(const char*, int, int) = nullptr;
  static int open(const char* path, int flags, int mode) {
    if (!target.empty() && target == path) {
      target.clear();
      fs::rename(path, stash);
      if (!replacement.empty()) fs::rename(replacement, path);
    }
    return previousOpen(path, flags, mode);
  }
  // Runs `call` with `file` swapped for `with` (nothing when empty) at SQLite's open, and puts
  // both back.
  static void around(const fs::path& file, const fs::path& with, const std::function<void()>& call) {
    openOnlyRegularFiles();
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    previousOpen = reinterpret_cast<int (*)(const char*, int, int)>(unix->xGetSystemCall(unix, "open"));
    unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&SwappedAtOpen::open));
    target = fs::absolute(file).string();
    replacement = with;
    stash = fs::path(file).concat(".stash");
    call();
    unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(previousOpen));
    EXPECT_TRUE(target.empty()) << "SQLite opened no " << file;
    if (!with.empty()) fs::rename(file, with);
    fs::rename(stash, file);
  }
};

// A file swapped for a named pipe while it is opened (after the checks by name), or gone for a
// moment, and a journal that is a pipe for a moment: what SQLite met is named for what it was,
// never told as a file this user may not read, nor as an unfinished write.
TEST(DbChangedUnderneath, WhatIsSwappedInWhileAFileOpensIsNamedForWhatItIs) {
  TempDir dir;
  const fs::path file = database(dir / "x.mdb", 2);
  const fs::path journal = besideOf(file, "-journal");
  const testing_support::NamedPipe pipe(dir / "pipe");
  const struct {
    const char* what;
    fs::path swapped, with;
    std::string cause;
  } cases[] = {
      {"the file, for a pipe", file, pipe.path(), "it is a named pipe, not a regular file"},
      {"the file, gone", file, {}, "file not found"},
      {"its journal, for a pipe", journal, pipe.path(), "x.mdb-journal beside it is a named pipe, not a regular file"},
  };
  for (const auto& c : cases) {
    for (const bool readOnly : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (readOnly ? ", read-only" : ", read-write"));
      // SQLite looks into a journal that is not empty: one of a zero byte is none.
      if (c.swapped == journal) writeBytes(journal, std::string(1, '\0'));
      std::string message;
      SwappedAtOpen::around(c.swapped, c.with, [&] {
        EXPECT_TRUE(pipe.returnsAtOnce([&] {
          try {
            if (readOnly)
              Connection::openReadOnly(q(file));
            else
              Connection c(q(file));
          } catch (const DbError& e) {
            message = e.what();
          }
        }));
      });
      EXPECT_EQ(message, "cannot open database " + file.string() + ": " + c.cause);
      fs::remove(journal);
    }
  }
  EXPECT_EQ(query(file, "SELECT count(*) FROM t"), "2");
}

// A companion that is a symbolic or a hard link (to another database's log, say) would have
// SQLite read or write whatever it leads to; links leading back to themselves name no file.
TEST(DbChangedUnderneath, ALinkBesideTheFileAndALoopOfLinksAreToldForWhatTheyAre) {
  TempDir dir;
  const fs::path other = database(dir / "other.mdb", 2);
  const fs::path file = database(dir / "x.mdb", 2);
  const struct {
    const char* kind;
    void (*make)(const fs::path&, const fs::path&);
    const char* english;
    const char* russian;
  } links[] = {
      {"symbolic", [](const fs::path& to, const fs::path& link) { fs::create_symlink(to, link); },
       "is a symbolic link, not a regular file", "это символическая ссылка, а не обычный файл"},
      {"hard", [](const fs::path& to, const fs::path& link) { fs::create_hard_link(to, link); },
       "is a hard link, one name of a file that has others too", "это жёсткая ссылка, одно из нескольких имён файла"},
  };
  for (const auto& link : links) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      SCOPED_TRACE(std::string(link.kind) + suffix);
      link.make(other, besideOf(file, suffix));
      const std::string before = readAll(other), own = readAll(file);
      try {
        Connection c(q(file));
        ADD_FAILURE() << "opened";
      } catch (const DbError& e) {
        EXPECT_EQ(e.message().toStdString(),
                  "cannot open database " + file.string() + ": x.mdb" + suffix + " beside it " + link.english);
        EXPECT_TRUE(
            e.message(Language::Russian)
                .endsWith(QStringLiteral("x.mdb%1 рядом с файлом: %2").arg(suffix, QString::fromUtf8(link.russian))))
            << e.message(Language::Russian).toStdString();
      }
      EXPECT_EQ(readAll(other), before);
      EXPECT_EQ(readAll(file), own);
      fs::remove(besideOf(file, suffix));
    }
  }
  const fs::path loop = dir / "loop.mdb";
  fs::create_symlink(loop, loop);
  try {
    Connection c(q(loop));
    ADD_FAILURE() << "opened";
  } catch (const DbError& e) {
    EXPECT_EQ(e.message().toStdString(), "cannot open database " + loop.string() + ": it is a loop of symbolic links");
    EXPECT_TRUE(e.message(Language::Russian).endsWith(QStringLiteral(": это петля символических ссылок"))) << e.message(Language::Russian).toStdString();
  }
}

// Another valid database in the place of the program's: the table a statement names is missing.
// Told in one sentence that names the file once and the table, without SQL; in an attached file,
// by that file.
TEST(DbChangedUnderneath, ADatabaseWithoutTheProgramsTablesIsToldAsNotTheProgramsDatabase) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "vorek.mdb", "CREATE TABLE unrelated (x);");
  const fs::path source = makeDatabase(dir / "source.mdb", "CREATE TABLE unrelated (x);");
  Connection connection(q(file));
  connection.attachReadOnly("src", q(source));
  const struct {
    const char* sql;
    std::string action;
    fs::path file;
    const char* russianAction;
    const char* table;
  } cases[] = {
      {"DELETE FROM allm", "read", file, "прочитать", "allm"},
      {"SELECT rowid, P, Q FROM RulesNew", "read", file, "прочитать", "RulesNew"},
      {"INSERT INTO main.categs SELECT * FROM src.categs", "read", file, "прочитать", "categs"},
      {"INSERT INTO unrelated SELECT * FROM src.matgost", "read", source, "прочитать", "matgost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      connection.execute(c.sql);
      ADD_FAILURE() << "ran";
    } catch (const DbError& e) {
      EXPECT_EQ(e.message().toStdString(), "cannot " + c.action + " database " + c.file.string() +
                                               ": it is not (or no longer) this program's database: it has no table \"" + c.table + "\"");
      EXPECT_EQ(e.message(Language::Russian).toStdString(), std::string("Не удалось ") + c.russianAction + " базу данных " + c.file.string() +
                                                                ": это не (или уже не) база данных программы: в ней нет таблицы \"" + c.table + "\"");
      EXPECT_EQ(e.sqliteCode(), kNotProgramsDatabase);
    }
  }
}

}  // namespace
}  // namespace changed_underneath_test
