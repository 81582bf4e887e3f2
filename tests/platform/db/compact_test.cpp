// Compaction: content kept, file smaller, other programs see it, refusals and failures leave the
// original intact.
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/database_states.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRegularExpression>
#include <fstream>
#include <functional>
#include <iterator>

using namespace platform::db;
using db_test::query;
using testing_support::TempDir;

namespace {

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A rule database with many rows, most of them deleted again; in write-ahead-log mode as an
// earlier version may have left it.
std::filesystem::path makeBloatedDatabase(const std::filesystem::path& file, const char* journalMode = "DELETE") {
  db_test::makeDatabase(file, std::string("PRAGMA journal_mode=") + journalMode + R"sql(;
    CREATE TABLE RulesNew(Key INTEGER PRIMARY KEY, JointID TEXT, Contents MEMO);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
      INSERT INTO RulesNew SELECT i, 'J' || i, hex(randomblob(200)) FROM n;
    DELETE FROM RulesNew WHERE Key > 10;
  )sql");
  return file;
}

TEST(DbCompact, KeepsContentAndShrinksTheFile) {
  for (const char* mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const auto file = makeBloatedDatabase(dir / "MirelRules.mdb", mode);
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    const std::string before = query(file, "SELECT Key, JointID, Contents FROM RulesNew ORDER BY Key");
    const auto sizeBefore = std::filesystem::file_size(file);

    compactDatabase(file);

    EXPECT_LT(std::filesystem::file_size(file), sizeBefore / 4);
    EXPECT_EQ(query(file, "SELECT Key, JointID, Contents FROM RulesNew ORDER BY Key"), before);
    EXPECT_EQ(query(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query(file, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"MirelRules.mdb"});
    Connection c(QString::fromStdString(file.string()));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM RulesNew").toInt(), 10);
  }
}

TEST(DbCompact, RefusesMissingAndForeignFiles) {
  TempDir dir;
  try {
    compactDatabase(dir / "missing.mdb");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.message(), QString::fromStdString("cannot compact database " +
                                                  (dir / "missing.mdb").string() + ": file not found"));
  }
  std::ofstream(dir / "foreign.mdb") << std::string(4096, 'J');
  const std::string foreign = bytesOf(dir / "foreign.mdb");
  EXPECT_THROW(compactDatabase(dir / "foreign.mdb"), DbError);
  EXPECT_EQ(bytesOf(dir / "foreign.mdb"), foreign);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"foreign.mdb"});
}

// Another program that has the file open goes on with the compacted file; one that reads it for
// longer than the busy timeout keeps it from being compacted, and it stays as it was.
TEST(DbCompact, AnotherProgramGoesOnWithTheCompactedFileOrKeepsItFromBeingCompacted) {
  TempDir dir;
  const auto file = makeBloatedDatabase(dir / "MirelRules.mdb");
  const auto sizeBefore = std::filesystem::file_size(file);
  {
    Connection other(QString::fromStdString(file.string()));
    other.execute("INSERT INTO RulesNew(JointID) VALUES ('late')");
    {
      Reader reading(other, "SELECT JointID FROM RulesNew");
      ASSERT_TRUE(reading.next());
      try {
        compactDatabase(file);
        FAIL();
      } catch (const DbError& e) {
        EXPECT_TRUE(e.inUse()) << e.what();
        EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(std::filesystem::file_size(file), sizeBefore);
    compactDatabase(file);
    other.execute("INSERT INTO RulesNew(JointID) VALUES ('later')");
    EXPECT_EQ(other.scalar("SELECT count(*) FROM RulesNew").toInt(), 12);
  }
  EXPECT_EQ(query(file, "SELECT count(*) FROM RulesNew; PRAGMA integrity_check"), "12\nok");
  EXPECT_LT(std::filesystem::file_size(file), sizeBefore / 4);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"MirelRules.mdb"});
}

// A damaged page makes VACUUM fail half way: the original stays as it was.
TEST(DbCompact, FailureLeavesTheOriginalIntact) {
  TempDir dir;
  const auto file = makeBloatedDatabase(dir / "MirelRules.mdb");
  std::string bytes = bytesOf(file);
  const size_t page = 4096;
  ASSERT_GT(bytes.size(), 4 * page);
  std::fill(bytes.begin() + 2 * page, bytes.begin() + 3 * page, '\xff');  // a table page
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  try {
    compactDatabase(file);
    FAIL() << "compaction succeeded";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("it is damaged"), std::string::npos) << e.what();
  }
  const std::string after = bytesOf(file);
  ASSERT_EQ(after.size(), bytes.size());
  // Only the header's journal flags and change counter may differ.
  EXPECT_EQ(after.substr(100), bytes.substr(100));
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"MirelRules.mdb"});
}

// A folder without room for the journal and the rebuilt file, about twice the file: the compaction
// is not begun, the words name the folder, its free room and the need, and the file stays.
TEST(DbCompact, AFolderWithoutRoomForTwiceTheFileIsNamedAndTheFileStays) {
  TempDir dir;
  const auto file = makeBloatedDatabase(dir / "MirelRules.mdb");
  const std::string before = bytesOf(file);
  // Bytes past the database's last page, which SQLite leaves alone, make the file as large as the
  // room left; as a hole in the file they take none of it.
  std::filesystem::resize_file(file, std::filesystem::space(dir.path()).available);
  try {
    compactDatabase(file);
    FAIL() << "compacted";
  } catch (const DbError& e) {
    const QString message = e.message();
    EXPECT_TRUE(message.contains(QStringLiteral("its folder %1 has ").arg(QString::fromStdString(dir.path().string()))) &&
                message.contains(QRegularExpression(" has \\d+ MB free, and compacting it needs \\d+ MB ")))
        << e.what();
  }
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"MirelRules.mdb"});
  std::filesystem::resize_file(file, before.size());
  EXPECT_EQ(bytesOf(file), before);
}

// Another file moved into the place of the program's own while it runs is left byte for byte as
// it is, with its write-ahead log: a copy of the program's database in the log's mode as well,
// which holds the program's table and once went back to the rollback journal before its identity
// was compared.
TEST(DbCompact, AnotherFileInThePlaceOfTheProgramsOwnIsLeftByteForByte) {
  const struct {
    const char* what;
    std::function<std::filesystem::path(const std::filesystem::path& own, const std::filesystem::path& folder)> make;
  } cases[] = {
      {"a copy in the log's mode",
       [](const auto& own, const auto& folder) {
         std::filesystem::create_directories(folder);
         std::filesystem::copy_file(own, folder / own.filename());
         db_test::runScript(folder / own.filename(), "PRAGMA journal_mode=WAL");
         return folder / own.filename();
       }},
      {"a copy in the log's mode with a change in its log",
       [](const auto& own, const auto& folder) { return testing_support::copyWithUnfoldedLog(own, folder); }},
      {"another database in the log's mode",
       [](const auto& own, const auto& folder) {
         std::filesystem::create_directories(folder);
         return db_test::makeDatabase(folder / own.filename(), "PRAGMA journal_mode=WAL; CREATE TABLE unrelated (x);");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = makeBloatedDatabase(dir / "MirelRules.mdb");
    const FileIdentity opened = fileIdentity(file);
    const auto moved = c.make(file, dir / "elsewhere");
    std::filesystem::rename(moved, file);
    const bool withLog = std::filesystem::exists(moved.string() + "-wal");
    if (withLog) std::filesystem::rename(moved.string() + "-wal", file.string() + "-wal");
    const std::string before = bytesOf(file), logBefore = withLog ? bytesOf(file.string() + "-wal") : "";
    try {
      compactOwnDatabase(file, "RulesNew", opened);
      ADD_FAILURE() << "compacted";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("another file was put in the place of the one opened at the start"),
                std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(bytesOf(file) == before);
    EXPECT_EQ(std::filesystem::exists(file.string() + "-wal"), withLog);
    EXPECT_TRUE(!withLog || bytesOf(file.string() + "-wal") == logBefore);
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-shm"));
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
  }
}

// VACUUM builds the compacted copy in SQLite's temporary folder: one on another disk without room
// for about the file is named, though the file's own folder has room, and the file stays.
TEST(DbCompact, ATemporaryFolderWithoutRoomForTheFileIsNamedAndTheFileStays) {
  TempDir dir;
  const std::filesystem::path temporary = "/dev/shm";
  struct stat own {
  }, other{};
  if (::stat(dir.path().c_str(), &own) != 0 || ::stat(temporary.c_str(), &other) != 0 || own.st_dev == other.st_dev)
    GTEST_SKIP() << "no second disk for the temporary folder";
  struct Folder {
    std::filesystem::path path;
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } const temporaryDir{temporary / ("compact-test-" + std::to_string(::getpid()))};
  std::filesystem::create_directories(temporaryDir.path);
  const testing_support::ScopedEnv sqliteTemporary("SQLITE_TMPDIR", temporaryDir.path.string());
  const auto file = makeBloatedDatabase(dir / "MirelRules.mdb");
  const std::string before = bytesOf(file);
  // Bytes past the database's last page, which SQLite leaves alone, make the file larger than the
  // temporary folder's room and smaller than its own folder's; as a hole they take neither.
  const auto size = std::filesystem::space(temporaryDir.path).available + (64u << 20);
  if (std::filesystem::space(dir.path()).available < 2 * size) GTEST_SKIP() << "no room to tell the folders apart";
  std::filesystem::resize_file(file, size);
  try {
    compactDatabase(file);
    FAIL() << "compacted";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(QRegularExpression(
        QStringLiteral("the temporary folder %1 has \\d+ MB free, and compacting it needs \\d+ MB there for "
                       "the rebuilt copy; it is left as it was")
            .arg(QRegularExpression::escape(QString::fromStdString(temporaryDir.path.string()))))))
        << e.what();
  }
  std::filesystem::resize_file(file, before.size());
  EXPECT_EQ(bytesOf(file), before);
}

}  // namespace
