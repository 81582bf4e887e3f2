// Trying a journal or log on a copy before it is played: where the copy goes, what a killed trial
// leaves and who removes it, the program's hooks told meanwhile, and a companion that another
// program plays meanwhile.
#include "platform/db/db.h"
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
// lock) are removed by the next trial; one whose maker lives, or one made a moment ago, stays.
TEST(DbPlaybackTrial, TheNextTrialRemovesTheCopiesOfKilledTrials) {
  TempDir dir, tmp;
  const ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  const auto leftFolder = [&](const char* name, bool withLock, bool old) {
    const fs::path folder = tmp / name;
    fs::create_directories(folder);
    db_test::writeBytes(folder / "trial.mdb", std::string(4096, 'x'));
    if (withLock) db_test::writeBytes(folder / "maker.lock", "");
    if (old) fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    return folder;
  };
  leftFolder("playback-trial-aaaaaa", false, true);
  leftFolder("playback-trial-bbbbbb", true, true);
  const fs::path living = leftFolder("playback-trial-cccccc", true, true);
  leftFolder("playback-trial-dddddd", true, false);
  leftFolder("unrelated-aaaaaa", false, true);
  const int lock = ::open((living / "maker.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Connection(q(databaseWithItsOwnLog(dir.path())));
  ::close(lock);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"playback-trial-cccccc", "playback-trial-dddddd", "unrelated-aaaaaa"}));
}

// A journal that cannot tell its file (no page 1: the large write of another database, cut short)
// would be refused after the trial; but another program plays it meanwhile and writes on (it
// opened the file at the same moment): nothing is refused, for nothing of it lies there any more.
TEST(DbPlaybackTrial, ACompanionAnotherProgramPlaysMeanwhileIsNotRefused) {
  TempDir dir;
  const auto rows = [](int count) {
    return "CREATE TABLE t (a INTEGER, b TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
           "< " +
           std::to_string(count) + ") INSERT INTO t SELECT i, hex(randomblob(40)) FROM n;";
  };
  const fs::path other = makeDatabase(dir / "other.mdb", rows(600));
  // Rows rewritten at the same length leave page 1 alone; a cache of two pages writes them into
  // the file before the commit, with the journal that undoes them beside it.
  std::string journal;
  {
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE t SET b = hex(randomblob(40));", nullptr, nullptr, nullptr);
    journal = readAll(besideOf(other, "-journal"));
    sqlite3_close(db);
  }
  ASSERT_FALSE(journal.empty());
  for (const bool playedMeanwhile : {false, true}) {
    SCOPED_TRACE(playedMeanwhile ? "played meanwhile" : "left there");
    const fs::path file = makeDatabase(dir / (playedMeanwhile ? "played.mdb" : "left.mdb"), rows(900));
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

}  // namespace
}  // namespace playback_trial_test
