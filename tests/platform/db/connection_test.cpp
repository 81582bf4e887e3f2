// Connections: connection-string forms, refusals, journal mode, parameters, schema lookups, a second writer.
#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace platform::db;
using db_test::makeDatabase;
using db_test::query;
using testing_support::NamedPipe;
using testing_support::TempDir;

namespace {

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The message a failed call raises, or "" when it did not fail.
template <typename F>
std::string errorOf(F&& call) {
  try {
    call();
  } catch (const DbError& e) {
    return e.what();
  }
  return "";
}

TEST(DbConnectionString, NamesTheFile) {
  struct Case {
    const char* text;
    const char* path;
  };
  const Case cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/vorek.mdb;Persist Security Info=False",
       "/x/vorek.mdb"},
      {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=/x/MirelRules.mdb", "/x/MirelRules.mdb"},
      {"DRIVER={Microsoft Access Driver (*.mdb)};UID=;PWD=;DBQ=C:\\Mirel\\Rules.mdb",
       "C:\\Mirel\\Rules.mdb"},
      {"provider=x; data source = \"/x/a b;c.mdb\" ; Mode=ReadWrite|Share Deny None",
       "/x/a b;c.mdb"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;Data Source=/x/v.mdb;"
       "Mode=ReadWrite|Share Deny None",
       "/x/v.mdb"},
      {"dbq='/x/it''s.mdb'", "/x/it's.mdb"},
      {"Driver={SQLite3 ODBC Driver};DBQ={/x/a;b.mdb}", "/x/a;b.mdb"},
      {"DBQ=/x/first.mdb;DBQ=/x/last.mdb", "/x/last.mdb"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read", ""},
      {"/x/plain.mdb", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(databasePathFromConnectionString(QString::fromUtf8(c.text)).toStdString(), c.path)
        << c.text;
}

TEST(DbConnection, OpensEveryFormOfConnectionString) {
  TempDir dir;
  const auto file = makeDatabase(dir / "vorek.mdb", "CREATE TABLE t(x); INSERT INTO t VALUES (42);");
  const QString p = q(file);
  QString windowsStyle = q(dir.path());
  windowsStyle.replace('/', '\\');
  const QString forms[] = {
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p + ";Persist Security Info=False",
      "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + p,
      "  DATA SOURCE = \"" + p + "\" ;Mode=ReadWrite|Share Deny None",
      p,
      "\"" + p + "\"",
      q(dir / "VOREK.MDB"),                       // letter case differs from the disk
      "DBQ=" + windowsStyle + "\\Vorek.mdb",      // "\" separators
  };
  for (const QString& form : forms) {
    SCOPED_TRACE(form.toStdString());
    Connection connection(form);
    EXPECT_EQ(connection.scalar("SELECT x FROM t").toLongLong(), 42);
    EXPECT_EQ(connection.file(), file);
  }
}

TEST(DbConnection, RefusesWhatIsNoDatabaseAndCreatesNothing) {
  TempDir dir;
  std::ofstream(dir / "text.mdb") << "Standard Jet DB, or anything else that is not SQLite\n"
                                  << std::string(200, 'x');
  std::filesystem::create_directory(dir / "folder.mdb");
  struct Case {
    QString connection;
    std::string expected;
  };
  const Case cases[] = {
      {"Data Source=" + q(dir / "missing.mdb"), "cannot open database " + (dir / "missing.mdb").string() + ": file not found"},
      {q(dir / "text.mdb"), "not an SQLite database"},
      {q(dir / "folder.mdb"), "it is a folder"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read", "names no file"},
      {"", "names no file"},
  };
  for (const Case& c : cases) {
    const std::string message = errorOf([&] { Connection connection(c.connection); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.mdb"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.mdb-wal"));
}

// A named pipe, or a link to one, would hold SQLite in open() or read() until something writes
// into it: every way of opening a file refuses it at once, with its name.
TEST(DbConnection, RefusesANamedPipeAtOnce) {
  TempDir dir;
  const auto host = makeDatabase(dir / "host.mdb", "CREATE TABLE t(x);");
  const NamedPipe pipe(dir / "x.rul");
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    const struct {
      const char* how;
      std::function<void()> open;
    } ways[] = {
        {"read-write", [&] { Connection connection("DBQ=" + q(file)); }},
        {"read-only", [&] { Connection::openReadOnly(q(file)); }},
        {"attached", [&] { Connection(q(host)).attachReadOnly("x", q(file)); }},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(file.string() + ", " + way.how);
      std::string message;
      EXPECT_TRUE(NamedPipe::returnsAtOnce(pipe.path(), [&] { message = errorOf(way.open); }));
      EXPECT_NE(message.find(file.string() + ": it is a named pipe, not a regular file"), std::string::npos) << message;
    }
  }
}

// The ways of opening an existing file, each refusing the same files.
struct WayToOpen {
  const char* how;
  std::function<void(const std::filesystem::path&)> open;
};

std::vector<WayToOpen> waysToOpen(const std::filesystem::path& host) {
  return {
      {"read-write", [](const std::filesystem::path& f) { Connection connection("DBQ=" + q(f)); }},
      {"read-only", [](const std::filesystem::path& f) { Connection::openReadOnly(q(f)); }},
      {"untouched", [](const std::filesystem::path& f) { Connection::openUntouched(q(f)); }},
      {"attached", [host](const std::filesystem::path& f) { Connection(q(host)).attachReadOnly("x", q(f)); }},
  };
}

// SQLite looks beside a database for its journal, write-ahead log and shared memory: a named pipe
// under one of those names would hold it in open() or read() as the pipe itself would. Every
// way of opening refuses at once, naming the pipe.
TEST(DbConnection, RefusesANamedPipeBesideTheFileAtOnce) {
  TempDir dir;
  const auto host = makeDatabase(dir / "host.mdb", "CREATE TABLE t(x);");
  for (const char* mode : {"DELETE", "WAL"}) {
    const auto file = makeDatabase(dir / "x.rul", std::string("PRAGMA journal_mode=") + mode + "; CREATE TABLE IF NOT EXISTS t(x);");
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      const NamedPipe pipe(std::filesystem::path(file).concat(suffix));
      for (const WayToOpen& way : waysToOpen(host)) {
        SCOPED_TRACE(std::string(mode) + ", " + suffix + ", " + way.how);
        std::string message;
        EXPECT_TRUE(pipe.returnsAtOnce([&] { message = errorOf([&] { way.open(file); }); }));
        EXPECT_NE(message.find(file.string() + ": x.rul" + suffix + " beside it is a named pipe, not a regular file"), std::string::npos)
            << message;
      }
    }
  }
}

// The check before SQLite's open and the open are two steps: a companion swapped for a named
// pipe between them meets SQLite's own open, which opens nothing but files and folders and waits
// on nothing.
TEST(DbConnection, SqliteItselfOpensNoNamedPipe) {
  TempDir dir;
  openOnlyRegularFiles();
  const auto file = makeDatabase(dir / "x.rul", "PRAGMA journal_mode=WAL; CREATE TABLE t(x);");
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    std::filesystem::path opened = file;
    if (!*suffix) opened = dir / "pipe.rul";
    const NamedPipe pipe(std::filesystem::path(opened).concat(suffix));
    for (const int flags : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE}) {
      int rc = SQLITE_OK;
      EXPECT_TRUE(pipe.returnsAtOnce([&] {
        sqlite3* db = nullptr;
        rc = sqlite3_open_v2(opened.c_str(), &db, flags, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
      }));
      EXPECT_NE(rc, SQLITE_OK);
    }
  }
  EXPECT_EQ(query(file, "SELECT count(*) FROM t"), "0");  // files are opened as before
}

// A process started with its standard descriptors closed: SQLite fills them with /dev/null
// before it opens a file, so that no database lands on one of them; that device is its own.
TEST(DbConnection, OpensFilesInAProcessWithoutStandardDescriptors) {
  TempDir dir;
  const auto file = makeDatabase(dir / "x.rul", "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) ::close(fd);
    int status = 1;
    try {
      status = Connection::openFile(file).scalar("SELECT x FROM t").toInt() == 1 ? 0 : 1;
    } catch (...) {
    }
    _exit(status);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A file of 0 bytes (a truncated copy, a failed restore) would be opened as a new database and
// written into: it is refused as empty, and stays as it was, with nothing beside it.
TEST(DbConnection, RefusesAnEmptyFileAndLeavesItEmpty) {
  TempDir dir;
  const auto host = makeDatabase(dir / "host.mdb", "CREATE TABLE t(x);");
  const auto file = dir / "empty.mdb";
  std::ofstream{file};
  for (const WayToOpen& way : waysToOpen(host)) {
    SCOPED_TRACE(way.how);
    try {
      way.open(file);
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_EQ(e.message().toStdString(), std::string(way.how == std::string("attached") ? "cannot attach" : "cannot open") +
                                                " database " + file.string() + ": it is empty");
      EXPECT_EQ(e.cause(), "it is empty");
      EXPECT_EQ(e.sqliteCode() & 0xff, kDamagedFile);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    for (const char* beside : {"-journal", "-wal", "-shm"})
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).concat(beside))) << beside;
  }
  EXPECT_EQ(existingDatabaseRefusal(file), "it is empty");
}

TEST(DbConnection, KeepsTheRollbackJournalAndCreatesOnlyNewFiles) {
  TempDir dir;
  Connection created = Connection::create(dir / "new.mdb");
  created.execute("CREATE TABLE t(x)");
  EXPECT_EQ(query(dir / "new.mdb", "PRAGMA journal_mode"), "delete");
  EXPECT_NE(errorOf([&] { Connection::create(dir / "new.mdb"); }).find("exists already"),
            std::string::npos);

  // A file an earlier version left in write-ahead-log mode is switched back by the first write,
  // not by reading it; while another connection keeps it open in that mode, a write is refused
  // without waiting, writing nothing, and the first write after that connection ended switches it.
  // A row another program wrote into the log after this connection had read the table is kept.
  const auto old = makeDatabase(dir / "old.mdb", "PRAGMA journal_mode=WAL; CREATE TABLE t(x);");
  enum class Other { KeepsItOpen, WroteAndEnded };
  for (const Other other : {Other::KeepsItOpen, Other::WroteAndEnded}) {
    SCOPED_TRACE(other == Other::KeepsItOpen ? "kept open elsewhere" : "written meanwhile");
    sqlite3* elsewhere = nullptr;  // another program of an earlier version
    ASSERT_EQ(sqlite3_open_v2(old.c_str(), &elsewhere, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(elsewhere, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    Connection opened(q(old));
    const int before = opened.scalar("SELECT count(*) FROM t").toInt();
    EXPECT_EQ(opened.scalar("PRAGMA journal_mode").toString(), "wal");
    if (other == Other::WroteAndEnded) {
      ASSERT_EQ(sqlite3_exec(elsewhere, "INSERT INTO t VALUES ('elsewhere')", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close_v2(elsewhere);
      opened.execute("INSERT INTO t VALUES (1)");
      EXPECT_EQ(opened.scalar("PRAGMA journal_mode").toString(), "delete");
      EXPECT_EQ(opened.scalar("SELECT count(*) FROM t").toInt(), before + 2);
    } else {
      EXPECT_NE(errorOf([&] { opened.execute("INSERT INTO t VALUES (1)"); }).find("it is kept in a write-ahead log"),
                std::string::npos);
      sqlite3_close_v2(elsewhere);
      EXPECT_EQ(opened.scalar("PRAGMA journal_mode").toString(), "wal");
      EXPECT_EQ(opened.scalar("SELECT count(*) FROM t").toInt(), before);
    }
  }
  EXPECT_EQ(query(old, "PRAGMA journal_mode; SELECT count(*) FROM t"), "delete\n2");
  EXPECT_FALSE(std::filesystem::exists(dir / "old.mdb-wal"));
}

TEST(DbConnection, BindsOutsideTextAndChecksStatements) {
  TempDir dir;
  const auto file = makeDatabase(dir / "p.mdb", "CREATE TABLE t(name TEXT, flag BIT, n INTEGER, r REAL);");
  Connection c(q(file));
  const QString hostile = "x'); DROP TABLE t; --";
  EXPECT_EQ(c.execute("INSERT INTO t VALUES (?, ?, ?, ?)", {hostile, true, 7, 2.5}), 1);
  EXPECT_EQ(c.execute("INSERT INTO t VALUES (?, ?, ?, ?)", {QVariant(), false, qlonglong(1) << 40, QVariant()}), 1);
  // Jet's True is -1.
  EXPECT_EQ(query(file, "SELECT name, flag, n, r FROM t ORDER BY rowid"),
            "x'); DROP TABLE t; --|-1|7|2.5\nNULL|0|1099511627776|NULL");
  EXPECT_EQ(c.scalar("SELECT count(*) FROM t WHERE name = ?", {hostile}).toInt(), 1);
  EXPECT_FALSE(c.scalar("SELECT name FROM t WHERE 0").isValid());

  EXPECT_NE(errorOf([&] { c.execute("DELETE FROM t; DELETE FROM t"); }).find("only one statement"),
            std::string::npos);
  EXPECT_NE(errorOf([&] { c.execute("DELETE FROM t WHERE n = ?"); }).find("takes 1 parameters, 0 given"),
            std::string::npos);
  EXPECT_NE(errorOf([&] { c.execute("SELEC 1"); }).find("syntax error"), std::string::npos);
  EXPECT_EQ(c.execute("SELECT 1; -- a trailing comment"), 0);
  EXPECT_EQ(query(file, "SELECT count(*) FROM t"), "2");
}

TEST(DbConnection, TransactionsCommitAndRollBack) {
  TempDir dir;
  const auto file = makeDatabase(dir / "t.mdb", "CREATE TABLE t(x);");
  Connection c(q(file));
  c.begin();
  c.execute("INSERT INTO t VALUES (1)");
  c.rollback();
  c.rollback();  // nothing open: harmless
  c.begin();
  c.execute("INSERT INTO t VALUES (2)");
  c.commit();
  EXPECT_EQ(query(file, "SELECT x FROM t"), "2");
}

// A full disk (a page limit here) makes SQLite undo the whole transaction. A caller that goes on
// after the failure, as bulk writes that skip a failed row do, must not see its later rows
// commit one by one, through a savepoint or without one; the commit fails and stores nothing.
TEST(DbConnection, AFullDiskUndoesTheWholeTransactionAndNothingCommitsAfterIt) {
  TempDir dir;
  const auto file = makeDatabase(dir / "full.mdb", "CREATE TABLE t(x);");
  Connection c(q(file));
  c.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(c.scalar("PRAGMA page_count").toInt() + 5));
  const QByteArray page(3000, 'x');
  int failedAt = -1;
  {
    Transaction transaction(c);
    for (int i = 0; i < 20; ++i) {
      const std::string error = errorOf([&] {
        if (i % 2) c.execute("SAVEPOINT row");
        c.execute("INSERT INTO t VALUES (?)", {i < 12 ? page : QByteArray("small")});
        if (i % 2) c.execute("RELEASE row");
      });
      if (failedAt < 0 && !error.empty()) failedAt = i;
      EXPECT_EQ(c.inTransaction(), failedAt < 0) << i;
    }
    EXPECT_NE(errorOf([&] { transaction.commit(); }).find("nothing of it is stored"), std::string::npos);
  }
  ASSERT_GT(failedAt, 0);
  EXPECT_EQ(query(file, "SELECT count(*) FROM t"), "0");
  // The connection is sound again once the transaction has ended.
  c.execute("INSERT INTO t VALUES (1)");
  Transaction next(c);
  c.execute("INSERT INTO t VALUES (2)");
  next.commit();
  EXPECT_EQ(query(file, "SELECT count(*) FROM t"), "2");
}

// A statement whose work has no end (an endless recursive query) is stopped once the
// connection's work is spent; short statements before it run.
TEST(DbConnection, LimitedWorkStopsAnEndlessQuery) {
  TempDir dir;
  const auto file = makeDatabase(dir / "w.mdb", "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);");
  Connection c = Connection::openReadOnly(q(file));
  c.limitWork(1'000'000);
  EXPECT_EQ(c.scalar("SELECT count(*) FROM t").toInt(), 2);
  try {
    c.scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");
    ADD_FAILURE() << "the endless query ended";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.workSpent()) << e.what();
  }
}

TEST(DbConnection, UlowerFoldsCyrillic) {
  TempDir dir;
  const auto file = makeDatabase(dir / "u.mdb",
      "CREATE TABLE m(name TEXT); INSERT INTO m VALUES ('сталь'), ('Сталь С245'), ('ЁЛКА'), (NULL);");
  Connection c(q(file));
  EXPECT_EQ(c.scalar("SELECT count(*) FROM m WHERE ulower(name) = ulower(?)", {"СТАЛЬ"}).toInt(), 1);
  EXPECT_EQ(c.scalar("SELECT count(*) FROM m WHERE ulower(name) LIKE ulower(?)", {"СТАЛЬ%"}).toInt(), 2);
  EXPECT_EQ(c.scalar("SELECT ulower(?)", {"ЁЛКА Steel"}).toString(), "ёлка steel");
  EXPECT_FALSE(c.scalar("SELECT ulower(NULL)").isValid());
  EXPECT_EQ(foldCase("ЁЛКА Steel"), "ёлка steel");
}

// Plain ASCII takes a shorter way than other text: both fold as Unicode lower case does.
TEST(DbConnection, FoldCaseMatchesUnicodeLowerCase) {
  for (const QString& text : {QString(), QString(""), QString("r1_end"), QString("BC_EndPlate-2 @[Z]"), QString("aZ"),
                              QString("SUB\u00c4ND"), QString("Stahl \u0130"), QString("\u212aELVIN")})
    EXPECT_EQ(foldCase(text), text.toLower()) << text.toStdString();
  EXPECT_TRUE(foldCase(QString()).isNull());
}

TEST(DbConnection, SchemaLookupsIgnoreCaseAndRefuseHostileNames) {
  TempDir dir;
  const auto file = makeDatabase(dir / "s.mdb",
      "CREATE TABLE Profiles(id INTEGER PRIMARY KEY AUTOINCREMENT, \"G (weight per meter)\" REAL);"
      "CREATE TABLE \"Сортамент\"(\"KEY\" INTEGER, \"set\" TEXT);"
      "CREATE VIEW v AS SELECT 1;"
      "INSERT INTO Profiles(\"G (weight per meter)\") VALUES (1.5);");
  Connection c(q(file));
  EXPECT_EQ(c.tableNames(), QStringList({"Profiles", "Сортамент"}));  // no sqlite_sequence
  EXPECT_EQ(c.columnNames("profiles"), QStringList({"id", "G (weight per meter)"}));
  EXPECT_EQ(c.columnNames("absent"), QStringList());
  EXPECT_EQ(c.findTable("сортамент"), "Сортамент");
  EXPECT_EQ(c.findTable("V"), "v");
  EXPECT_EQ(c.findTable("nope"), "");

  for (const QString hostile : {"Profiles; DROP TABLE Profiles", "Profiles\" --", "sqlite_sequence"}) {
    const std::string message = errorOf([&] { c.requireTable(hostile); });
    EXPECT_NE(message.find("no table"), std::string::npos) << hostile.toStdString();
  }
  const QString table = c.requireTable("PROFILES");
  EXPECT_EQ(c.scalar("SELECT " + quoteIdentifier("G (weight per meter)") + " FROM " +
                     quoteIdentifier(table)).toDouble(), 1.5);
  EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
  c.execute("CREATE TABLE " + quoteIdentifier("x\"; DROP TABLE Profiles; --") + "(a)");
  EXPECT_EQ(c.tableNames(), QStringList({"Profiles", "Сортамент", "x\"; DROP TABLE Profiles; --"}));
  EXPECT_THROW(quoteIdentifier(QString("a") + QChar(0) + "b"), DbError);
}

// The CAD stand-in writes the file while a program has it open: neither side fails.
TEST(DbConnection, SecondWriterWhileRecordsetOpen) {
  TempDir dir;
  const auto file = makeDatabase(dir / "vorek.mdb",
      "CREATE TABLE allm(id INTEGER PRIMARY KEY, name TEXT, qty INTEGER);"
      "INSERT INTO allm(name, qty) VALUES ('a', 1), ('b', 2);");
  Connection program(q(file));
  Recordset rs(program, "SELECT * FROM allm ORDER BY id", {}, LockType::Optimistic);

  Connection cad(q(file));
  cad.execute("INSERT INTO allm(name, qty) VALUES ('c', 3)");
  cad.execute("UPDATE allm SET qty = 20 WHERE name = 'b'");
  EXPECT_EQ(rs.recordCount(), 2);  // a static snapshot
  rs.moveLast();
  EXPECT_EQ(rs.value("qty").toInt(), 2);

  // The other side holds the write lock for a moment: the post waits for it.
  cad.begin();
  cad.execute("UPDATE allm SET name = 'B' WHERE id = 2");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cad.commit();
  });
  rs.setValue("qty", 5);
  EXPECT_NO_THROW(rs.post());
  release.join();
  EXPECT_EQ(query(file, "SELECT name, qty FROM allm ORDER BY id"), "a|1\nB|5\nc|3");
  EXPECT_EQ(Recordset(program, "SELECT * FROM allm").recordCount(), 3);
}

}  // namespace
