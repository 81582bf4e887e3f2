// Clearing away what killed whole-file writes left beside their targets: an export or a
// compaction removes only its own target's temporaries, in exactly the form it makes them, once
// nobody has written them for a while and no live process holds them; a journal goes only with
// its temporary. A user's file that merely looks like a temporary stays.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::db;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// The sqlite3 shell, a process apart, in the middle of a write transaction on a database file:
// SQLite locks that file and keeps its rollback journal beside it.
class WritingElsewhere {
 public:
  explicit WritingElsewhere(const fs::path& file) {
    int input[2];
    if (::pipe(input) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ == 0) {
      ::dup2(input[0], STDIN_FILENO);
      const int nowhere = ::open("/dev/null", O_WRONLY);
      ::dup2(nowhere, STDOUT_FILENO);
      ::close(input[1]);
      ::execlp("sqlite3", "sqlite3", file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    input_ = input[1];
    // Everything in the one transaction: a statement of its own before it would make and remove a
    // journal of its own, which the wait below could take for the held one.
    const std::string script = "BEGIN IMMEDIATE; CREATE TABLE t (a); INSERT INTO t VALUES (1);\n";
    if (::write(input_, script.data(), script.size()) != static_cast<ssize_t>(script.size())) throw std::runtime_error("write");
    // The journal appears with the transaction's first change; the shell then waits for more input.
    fs::path journal = file;
    journal += "-journal";
    for (int i = 0; i < 1000 && !fs::exists(journal); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(journal)) throw std::runtime_error("the sqlite3 shell made no journal");
  }
  ~WritingElsewhere() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    ::close(input_);
  }
  WritingElsewhere(const WritingElsewhere&) = delete;
  WritingElsewhere& operator=(const WritingElsewhere&) = delete;

 private:
  pid_t child_ = -1;
  int input_ = -1;
};

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(DbStaleTemporaries, OnlyTheTargetsOwnStaleTemporariesGoAndAJournalOnlyWithItsTemporary) {
  // Random parts in the form each writer makes them, and some in another form.
  const struct {
    std::string kind;
    std::function<void(const fs::path&)> write;
    std::string stale, orphan, fresh, held, link, ahead;
    std::set<std::string> otherForms;
  } kinds[] = {
      {"new",
       [](const fs::path& target) {
         writeNewDatabase(target, [](Connection& db) { db.execute("CREATE TABLE t (a)"); });
       },
       "0a1b2c3d",
       "12345678",
       "0f0f0f0f",
       "0badcafe",
       "11111111",
       "0a4ead00",
       {"backup1", "abc123", "0A1B2C3D", "0a1b2c3d9"}},
      {"compact",
       [](const fs::path& target) { compactDatabase(target); },
       "aBcDeF",
       "a1b2c3",
       "fReShx",
       "hElDxy",
       "lInKed",
       "aHeAdx",
       {"backup1", "abc12", "abc-12", "abc1234"}},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.kind);
    TempDir dir;
    const fs::path target = dir.path() / "out.rul";
    db_test::makeDatabase(target, "CREATE TABLE old (x)");
    const std::string own = ".out.rul." + kind.kind + "-";
    const std::string other = kind.kind == "new" ? "compact" : "new";
    // One dated ahead was left before the clock was set back: nobody holds it, so it goes.
    const std::set<std::string> removed = {own + kind.stale, own + kind.stale + "-journal", own + kind.orphan + "-wal",
                                           own + kind.orphan + "-shm", own + kind.ahead};
    std::set<std::string> kept = {own + kind.fresh, own + kind.fresh + "-journal",  // a journal of a file being written
                                  ".other.rul." + kind.kind + "-" + kind.stale,     // another target's
                                  ".out.rul." + other + "-" + kind.stale,           // of the other kind
                                  ".notes.txt.new-backup1", ".Rules.rul.new-abc123", ".Rules.rul.compact-abc123",
                                  "out.rul." + kind.kind + "-" + kind.stale,        // not hidden
                                  ".out.rul.bak", own + kind.stale + "-journal.bak"};
    for (const std::string& form : kind.otherForms) kept.insert(own + form);
    for (const std::set<std::string>& names : {removed, kept})
      for (const std::string& name : names) std::ofstream(dir.path() / name) << "left";
    fs::create_symlink(dir.path() / ".out.rul.bak", dir.path() / (own + kind.link));  // a link in a temporary's name
    const WritingElsewhere held(dir.path() / (own + kind.held));
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const std::string& name : namesIn(dir.path()))
      if (name != own + kind.fresh && name != "out.rul" && name != own + kind.link) fs::last_write_time(dir.path() / name, old);
    fs::last_write_time(dir.path() / (own + kind.ahead), fs::file_time_type::clock::now() + std::chrono::hours(1));
    kept.insert({"out.rul", own + kind.link, own + kind.held, own + kind.held + "-journal"});

    kind.write(target);

    EXPECT_EQ(namesIn(dir.path()), kept);
  }
}

// What writes killed in the middle really leave behind is swept: the temporary of an export
// killed while it fills its file, and compaction copies named as the compaction names them.
TEST(DbStaleTemporaries, TheTemporariesOfKilledWritesAreSweptByTheNext) {
  TempDir dir;
  const fs::path target = dir.path() / "Правила.rul";
  db_test::makeDatabase(target, "CREATE TABLE old (x)");
  int filling[2];
  ASSERT_EQ(::pipe(filling), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    writeNewDatabase(target, [&](Connection& db) {
      db.execute("CREATE TABLE t (a)");
      (void)!::write(filling[1], "x", 1);
      ::pause();
    });
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(filling[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(filling[0]);
  ::close(filling[1]);
  for (int i = 0; i < 20; ++i) {
    QTemporaryFile copy(QString::fromStdString((dir.path() / ".Правила.rul.compact-XXXXXX").string()));
    ASSERT_TRUE(copy.open());
    ASSERT_FALSE(copy.fileName().isEmpty());  // only then is it named in the folder, as when compacting
    copy.setAutoRemove(false);
  }
  ASSERT_EQ(namesIn(dir.path()).size(), 22u);
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const std::string& name : namesIn(dir.path())) fs::last_write_time(dir.path() / name, old);

  writeNewDatabase(target, [](Connection& db) { db.execute("CREATE TABLE t (a)"); });
  EXPECT_EQ(namesIn(dir.path()).size(), 21u);
  compactDatabase(target);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"Правила.rul"});
}

}  // namespace
