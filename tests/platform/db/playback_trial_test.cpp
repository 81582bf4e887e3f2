// Trying a journal or log on a copy before it is played: where the copy goes, what a killed trial
// leaves and who removes it, the program's hooks told meanwhile, and a companion that another
// program plays meanwhile.
#include "platform/db/db.h"
#include "platform/db/file_checks.h"
#include "tests/platform/db/beside_files.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/database_states.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <functional>

using namespace platform::db;
using db_test::besideOf;
using db_test::makeDatabase;
using testing_support::readAll;
using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace playback_trial_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Runs `during` at every round of the hooks (the trial tells them), and removes them at the end.
struct DuringTheTrial {
  int rounds = 0;
  explicit DuringTheTrial(std::function<void()> during) {
    setLockWaitHooks({{},
                      [this, during] {
                        ++rounds;
                        during();
                      },
                      {}});
  }
  ~DuringTheTrial() { setLockWaitHooks({}); }
};

std::vector<std::string> trialFoldersIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find("playback-trial-") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

// A database whose own write a program of an earlier version left in its log: tried on a copy.
fs::path databaseWithItsOwnLog(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path file =
      makeDatabase(folder / "source.mdb", "CREATE TABLE Roles (Name TEXT); INSERT INTO Roles VALUES ('Beam');");
  return testing_support::copyWithUnfoldedLog(file, folder / "left");
}

// With TMPDIR naming a folder that is not there, the copy goes into the database's own folder,
// hidden, and goes when the trial ends; never into the root folder.
TEST(DbPlaybackTrial, WithoutATemporaryFolderTheCopyGoesBesideTheDatabase) {
  TempDir dir;
  const fs::path file = databaseWithItsOwnLog(dir.path());
  const ScopedEnv tmp("TMPDIR", (dir / "missing").string());
  std::vector<std::string> seenBeside, seenAtRoot;
  {
    const DuringTheTrial trial([&] {
      if (seenBeside.empty()) seenBeside = trialFoldersIn(file.parent_path());
      if (seenAtRoot.empty()) seenAtRoot = trialFoldersIn("/");
    });
    Connection connection(q(file));
    EXPECT_EQ(connection.scalar("SELECT count(*) FROM unfolded_write").toInt(), 1);
    EXPECT_GT(trial.rounds, 0) << "the program's hooks are told while the trial runs";
  }
  ASSERT_EQ(seenBeside.size(), 1u);
  EXPECT_EQ(seenBeside.front().rfind(".playback-trial-", 0), 0u) << seenBeside.front();
  EXPECT_TRUE(seenAtRoot.empty());
  EXPECT_TRUE(trialFoldersIn(file.parent_path()).empty());
}

// Trial folders whose maker is gone (killed during a trial, or of an earlier version that took no
// lock) are removed by the next trial, also one dated ahead (the clock set back since); one whose
// maker lives, or one made a moment ago, stays.
TEST(DbPlaybackTrial, TheNextTrialRemovesTheCopiesOfKilledTrials) {
  TempDir dir, tmp;
  const ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  const auto leftFolder = [&](const char* name, bool withLock, std::chrono::minutes age) {
    const fs::path folder = tmp / name;
    fs::create_directories(folder);
    db_test::writeBytes(folder / "trial.mdb", std::string(4096, 'x'));
    if (withLock) db_test::writeBytes(folder / "maker.lock", "");
    fs::last_write_time(folder, fs::file_time_type::clock::now() - age);
    return folder;
  };
  constexpr std::chrono::minutes kOld(5), kNew(0), kAhead(-60);
  leftFolder("playback-trial-aaaaaa", false, kOld);
  leftFolder("playback-trial-bbbbbb", true, kOld);
  const fs::path living = leftFolder("playback-trial-cccccc", true, kOld);
  leftFolder("playback-trial-dddddd", true, kNew);
  leftFolder("playback-trial-eeeeee", true, kAhead);
  const fs::path livingAhead = leftFolder("playback-trial-ffffff", true, kAhead);
  leftFolder("unrelated-aaaaaa", false, kOld);
  std::vector<int> locks;
  for (const fs::path& held : {living, livingAhead}) {
    locks.push_back(::open((held / "maker.lock").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
  }
  Connection(q(databaseWithItsOwnLog(dir.path())));
  for (const int lock : locks) ::close(lock);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"playback-trial-cccccc", "playback-trial-dddddd", "playback-trial-ffffff",
                                            "unrelated-aaaaaa"}));
}

// Rows rewritten at the same length, in a transaction that also changed the schema: a cache of two
// pages writes them into the file before the commit, and the journal beside it holds page 1 first.
// Returns that journal, as a program killed there leaves it.
std::string journalOfASchemaChangeCutShort(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; CREATE TABLE made (x); UPDATE t SET b = hex(randomblob(40));", nullptr,
               nullptr, nullptr);
  std::string journal = readAll(besideOf(file, "-journal"));
  sqlite3_close(db);
  return journal;
}

std::string rowsScript(int count) {
  return "CREATE TABLE t (a INTEGER, b TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) + ") INSERT INTO t SELECT i, hex(randomblob(40)) FROM n;";
}

// A trial folder that a killed trial left hidden in a database's own folder goes at the first open
// of a database there, not only at a later trial there.
TEST(DbPlaybackTrial, TheFirstOpenInAFolderRemovesTheCopiesKilledTrialsLeftThere) {
  TempDir dir;
  const fs::path left = dir / ".playback-trial-eeeeee";
  fs::create_directories(left);
  db_test::writeBytes(left / "trial.mdb", std::string(4096, 'x'));
  fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  Connection(q(makeDatabase(dir / "MirelBase.mdb", "CREATE TABLE t (a);")));
  EXPECT_FALSE(fs::exists(left));
}

// The room a trial lacks reads as people read it: kilobytes below a megabyte, never "1 MB free"
// for 64 KB, and free room never rounded up to what is needed.
TEST(DbPlaybackTrial, RoomIsToldInKilobytesBelowAMegabyte) {
  const struct {
    std::uint64_t bytes;
    bool needed;
    const char* english;
    const char* russian;
  } cases[] = {
      {64 * 1024, false, "64 KB", "64 КБ"},
      {64 * 1024 + 1, true, "65 KB", "65 КБ"},
      {(1 << 20) + (1 << 19), false, "1 MB", "1 МБ"},
      {(1 << 20) + (1 << 19), true, "2 MB", "2 МБ"},
      {16u << 20, true, "16 MB", "16 МБ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::roomSize(c.bytes, c.needed, Language::English).toStdString(), c.english);
    EXPECT_EQ(detail::roomSize(c.bytes, c.needed, Language::Russian).toStdString(), c.russian);
  }
}

// A journal that cannot tell its file by page 1 alone (it began one change before the file, which
// changed its schema meanwhile: a copy of the same database that took another way) would be refused
// after the trial, for it damages the copy; but another program plays it meanwhile and writes on
// (it opened the file at the same moment): nothing is refused, for nothing of it lies there any more.
TEST(DbPlaybackTrial, ACompanionAnotherProgramPlaysMeanwhileIsNotRefused) {
  TempDir dir;
  const fs::path other = makeDatabase(dir / "other.mdb", rowsScript(600));
  const std::string otherBefore = readAll(other);
  const std::string journal = journalOfASchemaChangeCutShort(other);
  ASSERT_FALSE(journal.empty());
  for (const bool playedMeanwhile : {false, true}) {
    SCOPED_TRACE(playedMeanwhile ? "played meanwhile" : "left there");
    const fs::path file = dir / (playedMeanwhile ? "played.mdb" : "left.mdb");
    db_test::writeBytes(file, otherBefore);
    db_test::runScript(file, "BEGIN; CREATE TABLE other (y); DELETE FROM t WHERE a > 30; COMMIT;");
    db_test::writeBytes(besideOf(file, "-journal"), journal);
    const std::string before = readAll(file);
    const DuringTheTrial trial([&] {
      if (playedMeanwhile) fs::remove(besideOf(file, "-journal"));
    });
    try {
      Connection connection(q(file));
      EXPECT_TRUE(playedMeanwhile);
    } catch (const DbError& e) {
      EXPECT_FALSE(playedMeanwhile) << e.what();
      EXPECT_EQ(e.sqliteCode(), kDamagingJournal) << e.what();
      EXPECT_TRUE(readAll(file) == before);
      EXPECT_TRUE(readAll(besideOf(file, "-journal")) == journal);
    }
    EXPECT_GT(trial.rounds, 0);
  }
}

// Another program's large change writes pages into the file before its journal holds page 1; killed
// so, its journal cannot show the file it began on, and a copy cannot tell either: beside an older
// backup of the same database, or beside another database of the same shape, it is refused by name
// with both files kept, in words that say both cases: beside a copy put back since, the journal is
// the earlier file's, to be moved away and kept (any SQLite program would play it into the copy);
// beside the file it began on, that program plays it back, undoing the change. One that puts back
// only what the file holds plays nothing and is let through.
TEST(DbPlaybackTrial, AJournalWithoutPageOneIsRefusedByNameWithBothFilesKept) {
  TempDir dir;
  const fs::path file = makeDatabase(dir / "MirelBase.mdb", rowsScript(300));
  const std::string backup = readAll(file);
  db_test::runScript(file, "UPDATE t SET b = lower(b) WHERE a % 7 = 0");
  std::string journal;
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE t SET b = hex(randomblob(40));", nullptr, nullptr, nullptr);
    journal = readAll(besideOf(file, "-journal"));
    sqlite3_close(db);
  }
  ASSERT_FALSE(journal.empty());
  const fs::path stranger = makeDatabase(dir / "stranger.mdb", rowsScript(300));
  for (const auto& [what, bytes] : {std::pair{"an older backup", backup}, std::pair{"another database", readAll(stranger)}}) {
    SCOPED_TRACE(what);
    const fs::path restored = dir / what / "MirelBase.mdb";
    fs::create_directories(restored.parent_path());
    db_test::writeBytes(restored, bytes);
    db_test::writeBytes(besideOf(restored, "-journal"), journal);
    try {
      Connection(q(restored)).scalar("SELECT count(*) FROM t");
      ADD_FAILURE() << "played";
    } catch (const DbError& e) {
      EXPECT_EQ(e.sqliteCode(), kCutShortJournal);
      EXPECT_TRUE(e.message().contains("MirelBase.mdb-journal beside it holds another program's change that was cut short"))
          << e.what();
      for (const char* words :
           {"First keep a copy of the file together with MirelBase.mdb-journal.",
            "If a copy of the file was put back since, MirelBase.mdb-journal belongs to the earlier "
            "file: move it away and keep it.",
            "Otherwise, opening the file with the program that made the change undoes that cut-short "
            "change"})
        EXPECT_TRUE(e.message().contains(words)) << e.what();
      EXPECT_FALSE(e.message().contains("finish")) << e.what();
      const QString russian = e.message(Language::Russian);
      EXPECT_TRUE(russian.contains("MirelBase.mdb-journal рядом с файлом содержит прерванное изменение") &&
                  russian.contains("MirelBase.mdb-journal относится к прежнему файлу: переместите его в другую папку и "
                                   "сохраните") &&
                  russian.contains("отменит это прерванное изменение") && !russian.contains("завершить"))
          << russian.toStdString();
    }
    EXPECT_TRUE(readAll(restored) == bytes);
    EXPECT_TRUE(readAll(besideOf(restored, "-journal")) == journal);
  }
}

}  // namespace
}  // namespace playback_trial_test
