// A database an earlier version left in the write-ahead log: it goes back to the rollback journal
// where the program is alone with it; while another connection keeps it in the log, a write is
// refused at once with nothing written, for nothing is ever committed into a log; and a left-over
// log whose changes hold no page 1 is refused in words that keep them.
#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "tests/platform/db/beside_files.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform::db;
using db_test::besideOf;
using db_test::makeDatabase;
using testing_support::readAll;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace earlier_log_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A database as the last version left it: in write-ahead-log mode, folded, nothing beside it.
fs::path leftInTheLog(const fs::path& file) {
  return makeDatabase(file, "PRAGMA journal_mode=WAL; CREATE TABLE Rules (Name TEXT); INSERT INTO Rules VALUES ('BC_EndPlate');");
}

// Another program that keeps the file open in the log's mode, reading nothing now: a child process,
// which runs `script` (a read, unless told), answers once it has, and closes the file when told.
class AnotherProgram {
 public:
  explicit AnotherProgram(const fs::path& file, const char* script = "SELECT count(*) FROM Rules") {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) throw std::runtime_error("no pipe");
    child_ = ::fork();
    if (child_ == 0) {
      ::close(done[1]);  // so that the parent's close ends the read below
      ::close(ready[0]);
      sqlite3* db = nullptr;
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_exec(db, script, nullptr, nullptr, nullptr);
      char c = 1;
      [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
      n = ::read(done[0], &c, 1);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char c = 0;
    [[maybe_unused]] const ssize_t n = ::read(ready[0], &c, 1);
    ::close(ready[0]);
    done_ = done[1];
  }
  ~AnotherProgram() {
    ::close(done_);
    ::waitpid(child_, nullptr, 0);
  }

 private:
  pid_t child_ = -1;
  int done_ = -1;
};

std::string rulesOf(const fs::path& file) { return db_test::query(file, "SELECT group_concat(Name) FROM Rules"); }

// A one-row save, each way a program writes: a statement on its own, a transaction, a script.
const struct {
  const char* what;
  void (*save)(Connection&);
} kSaves[] = {
    {"a statement", [](Connection& c) { c.execute("INSERT INTO Rules VALUES (?)", {QStringLiteral("saved")}); }},
    {"a transaction",
     [](Connection& c) {
       Transaction t(c);
       c.execute("INSERT INTO Rules VALUES (?)", {QStringLiteral("saved")});
       t.commit();
     }},
    {"a script", [](Connection& c) { c.executeScript("INSERT INTO Rules VALUES ('saved')"); }},
};

// A one-row save while another connection keeps the file in the log's mode, in this program or in
// another: refused once, at once, in words that say why and what to do, with no row written into
// the file or its log; once the other is gone, the next save goes into the file, which is then in
// the rollback journal with nothing beside it.
TEST(DbEarlierLog, ASaveWhileAnotherConnectionKeepsTheFileInTheLogIsRefusedWithNothingWritten) {
  const struct {
    const char* what;
    std::function<std::shared_ptr<void>(const fs::path&)> keep;
  } others[] = {
      {"another connection of this program",
       [](const fs::path& file) { return std::make_shared<Connection>(q(file)); }},
      {"another program", [](const fs::path& file) { return std::make_shared<AnotherProgram>(file); }},
  };
  for (const auto& other : others) {
    for (const auto& save : kSaves) {
      SCOPED_TRACE(std::string(other.what) + ", " + save.what);
      TempDir dir;
      const fs::path file = leftInTheLog(dir / "MirelRules.mdb");
      std::shared_ptr<void> keeping = other.keep(file);
      Connection own(q(file));
      try {
        save.save(own);
        ADD_FAILURE() << "committed into the log";
      } catch (const DbError& e) {
        EXPECT_EQ(e.sqliteCode(), kHeldInLog);
        EXPECT_TRUE(e.inUse());
        EXPECT_TRUE(
            e.message().contains("it is kept in a write-ahead log (an earlier version's, or one another program "
                                 "switched it to)"))
            << e.what();
        EXPECT_TRUE(e.message().contains("close the other program and try again")) << e.what();
        EXPECT_TRUE(e.message(Language::Russian).contains("закройте другую программу")) << e.message(Language::Russian).toStdString();
      }
      EXPECT_FALSE(own.inTransaction());
      EXPECT_EQ(own.scalar("SELECT count(*) FROM Rules").toInt(), 1);
      EXPECT_LE(fs::file_size(besideOf(file, "-wal")), 0u) << "no frame in the log";
      keeping.reset();
      save.save(own);
      EXPECT_EQ(rulesOf(file), "BC_EndPlate,saved");
      EXPECT_EQ(readAll(file).at(18), 1) << "back in the rollback journal";
      for (const char* suffix : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(besideOf(file, suffix))) << suffix;
    }
  }
}

// A file the program has open and has read, switched to the log's mode since by another program
// (an earlier version, a database browser) that stays open: SQLite follows the file into the log
// when the save takes the write lock, so the save looks at the mode there, and is refused once, at
// once, with nothing written into the file or the log; once the other is gone, the next save goes
// into the file, back in the rollback journal.
TEST(DbEarlierLog, ASaveIntoAFileSwitchedToTheLogSinceItWasReadIsRefusedWithNothingWritten) {
  static constexpr const char* kSwitch = "PRAGMA journal_mode=WAL; SELECT count(*) FROM Rules";
  const struct {
    const char* what;
    std::function<std::shared_ptr<void>(const fs::path&)> keep;
  } others[] = {
      {"another program", [](const fs::path& file) { return std::make_shared<AnotherProgram>(file, kSwitch); }},
      {"another connection in this process",
       [](const fs::path& file) {
         sqlite3* db = nullptr;
         sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
         sqlite3_exec(db, kSwitch, nullptr, nullptr, nullptr);
         return std::shared_ptr<void>(db, [](void* p) { sqlite3_close_v2(static_cast<sqlite3*>(p)); });
       }},
  };
  for (const auto& other : others) {
    for (const auto& save : kSaves) {
      SCOPED_TRACE(std::string(other.what) + ", " + save.what);
      TempDir dir;
      const fs::path file =
          makeDatabase(dir / "vorek.mdb", "CREATE TABLE Rules (Name TEXT); INSERT INTO Rules VALUES ('BC_EndPlate');");
      Connection own(q(file));
      ASSERT_EQ(own.scalar("SELECT count(*) FROM Rules").toInt(), 1);
      std::shared_ptr<void> keeping = other.keep(file);
      ASSERT_EQ(readAll(file).at(18), 2) << "switched to the log";
      const std::string fileBefore = readAll(file), logBefore = readAll(besideOf(file, "-wal"));
      int refusals = 0;
      try {
        save.save(own);
      } catch (const DbError& e) {
        ++refusals;
        EXPECT_EQ(e.sqliteCode(), kHeldInLog) << e.what();
        EXPECT_TRUE(e.message().contains("it is kept in a write-ahead log")) << e.what();
        EXPECT_TRUE(e.message().contains("close the other program and try again")) << e.what();
      }
      EXPECT_EQ(refusals, 1);
      EXPECT_FALSE(own.inTransaction());
      EXPECT_TRUE(readAll(file) == fileBefore);
      EXPECT_TRUE(readAll(besideOf(file, "-wal")) == logBefore) << "the log untouched";
      keeping.reset();
      save.save(own);
      EXPECT_EQ(rulesOf(file), "BC_EndPlate,saved");
      EXPECT_EQ(readAll(file).at(18), 1) << "back in the rollback journal";
      for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(besideOf(file, suffix))) << suffix;
    }
  }
}

// The program's check that the file is its own takes it back to the rollback journal while the
// program is alone with it, so that the connections it opens later (a dialog's) all write.
TEST(DbEarlierLog, TheProgramsOwnFileGoesBackToTheRollbackJournalOnceKnownToBeItsOwn) {
  TempDir dir;
  const fs::path file = leftInTheLog(dir / "vorek.mdb");
  Connection first(q(file));
  first.requireOwnTable("rules");
  EXPECT_EQ(readAll(file).at(18), 1);
  Connection dialog(q(file));
  dialog.execute("INSERT INTO Rules VALUES ('from a dialog')");
  first.execute("INSERT INTO Rules VALUES ('from the window')");
  EXPECT_EQ(rulesOf(file), "BC_EndPlate,from a dialog,from the window");
}

// Committed changes of an earlier version's killed write, with no page 1 among them (a one-rule
// save), prove nothing of the file they belong to: refused by name, in words that say what is known
// and how to keep them in both cases (beside a copy put back since, the log is the earlier file's,
// to be moved away and kept; beside the file it continues, that program keeps them), advising
// nothing that loses them; both files stay as they were.
TEST(DbEarlierLog, ALeftOverLogWithoutPageOneIsRefusedInWordsThatKeepItsChanges) {
  TempDir dir;
  const fs::path file = leftInTheLog(dir / "MirelRules.mdb");
  std::string log;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE Rules SET Name = 'saved once'", nullptr, nullptr, nullptr), SQLITE_OK);
    log = readAll(besideOf(file, "-wal"));
    sqlite3_close_v2(db);  // folds the log; it is put back below, as a kill leaves it
  }
  db_test::runScript(file, "UPDATE Rules SET Name = 'BC_EndPlate'");  // the file as it was before the save
  db_test::writeBytes(besideOf(file, "-wal"), log);
  fs::remove(besideOf(file, "-shm"));
  const std::string before = readAll(file);
  try {
    Connection connection(q(file));
    ADD_FAILURE() << "played";
  } catch (const DbError& e) {
    EXPECT_EQ(e.sqliteCode(), kUnprovenLog);
    const QString words = e.message();
    EXPECT_TRUE(words.contains("MirelRules.mdb-wal beside it holds committed changes that cannot be shown to belong to this file"))
        << e.what();
    for (const char* advice :
         {"First keep a copy of the file together with MirelRules.mdb-wal.",
          "If a copy of the file was put back since, MirelRules.mdb-wal belongs to the earlier file: "
          "move it away and keep it.",
          "Otherwise, opening the file with the program that wrote them keeps these changes"})
      EXPECT_TRUE(words.contains(advice)) << e.what();
    EXPECT_TRUE(e.message(Language::Russian)
                    .contains("MirelRules.mdb-wal относится к прежнему файлу: переместите его в другую "
                              "папку и сохраните"))
        << e.message(Language::Russian).toStdString();
    EXPECT_FALSE(words.contains("delete")) << e.what();
    EXPECT_FALSE(e.message(Language::Russian).contains("удалите")) << e.message(Language::Russian).toStdString();
  }
  EXPECT_TRUE(readAll(file) == before);
  EXPECT_TRUE(readAll(besideOf(file, "-wal")) == log);
}

// Opens /dev/null into every free descriptor but `spare` and gives them back when it ends.
class FewDescriptors {
 public:
  explicit FewDescriptors(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &limit_);
    rlimit low = limit_;
    low.rlim_cur = 256;
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    for (int i = 0; i < spare && !taken_.empty(); ++i) {
      ::close(taken_.back());
      taken_.pop_back();
    }
  }
  ~FewDescriptors() {
    for (const int fd : taken_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &limit_);
  }

 private:
  rlimit limit_{};
  std::vector<int> taken_;
};

// Runs `look` in a child process in which every fork fails, as when the system's processes are
// spent (thread creation still works), and returns what it answered.
std::string withoutNewProcesses(const std::function<std::string()>& look) {
  int answer[2];
  if (::pipe(answer) != 0) throw std::runtime_error("no pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    // clone3 is said to be missing, so that the C library falls back to clone, whose flags tell a
    // new process from a new thread.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{sizeof filter / sizeof filter[0], filter};
    std::string answered = "no filter";
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0)
      answered = ::fork() < 0 ? look() : "a fork worked";
    [[maybe_unused]] const ssize_t n = ::write(answer[1], answered.data(), answered.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string answered;
  char buffer[512];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) answered.append(buffer, std::size_t(n));
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  return answered;
}

// The words of the failure of an open, or "opened".
std::string openFailure(const fs::path& file) {
  try {
    Connection connection(q(file));
    return "opened";
  } catch (const DbError& e) {
    return e.what();
  }
}

// An older copy of a database put back beside the log that another session of an earlier version
// left when it was killed, with its index: SQLite would take that log for the copy's own.
void olderCopyBesideAnotherSessionsLog(const fs::path& file) {
  leftInTheLog(file);
  const std::string olderCopy = readAll(file);
  sqlite3* session = nullptr;
  sqlite3_open_v2(file.c_str(), &session, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(session,
               "PRAGMA wal_autocheckpoint=0; CREATE TABLE Other (x); INSERT INTO Rules VALUES ('another session''s');",
               nullptr, nullptr, nullptr);
  const std::string log = readAll(besideOf(file, "-wal")), index = readAll(besideOf(file, "-shm"));
  sqlite3_close_v2(session);  // folds the log; the files are put back below as a kill leaves them
  db_test::writeBytes(file, olderCopy);
  db_test::writeBytes(besideOf(file, "-wal"), log);
  db_test::writeBytes(besideOf(file, "-shm"), index);
}

// A log whose use cannot be looked at (no pipe, no child process to look at its lock from) may be
// another program's, or one left behind beside an older copy: it reaches SQLite neither way. The
// open is refused by name with both files kept, and a log in use opens once the look can be made.
TEST(DbEarlierLog, ALogWhoseUseCannotBeLookedAtIsRefusedByNameWithBothFilesKept) {
  const struct {
    const char* what;
    std::function<std::string(const fs::path&)> open;
  } looks[] = {
      {"no pipe",
       [](const fs::path& file) {
         // One descriptor for the log, none for the pipe to the child that looks at its lock.
         const FewDescriptors few(2);
         return openFailure(file);
       }},
      {"no child process", [](const fs::path& file) { return withoutNewProcesses([&] { return openFailure(file); }); }},
  };
  for (const auto& look : looks) {
    for (const bool inUse : {false, true}) {
      SCOPED_TRACE(std::string(look.what) + (inUse ? ", a log in use" : ", an older copy beside a log left behind"));
      TempDir dir;
      const fs::path file = dir / "MirelRules.mdb";
      std::optional<AnotherProgram> writing;  // with a change of one page in its log, unfolded
      if (inUse)
        writing.emplace(leftInTheLog(file), "PRAGMA wal_autocheckpoint=0; UPDATE Rules SET Name = 'being saved'");
      else
        olderCopyBesideAnotherSessionsLog(file);
      const std::string fileBefore = readAll(file), logBefore = readAll(besideOf(file, "-wal"));
      ASSERT_GT(logBefore.size(), 32u);
      EXPECT_EQ(look.open(file), "cannot open database " + file.string() +
                                     ": could not tell whether another program uses MirelRules.mdb-wal: close other "
                                     "programs and try again");
      EXPECT_TRUE(readAll(file) == fileBefore);
      EXPECT_TRUE(readAll(besideOf(file, "-wal")) == logBefore);
      if (inUse) {
        EXPECT_EQ(openFailure(file), "opened");
      }
    }
  }
}

}  // namespace
}  // namespace earlier_log_test
