// Programs starting at the same time open the same database files at once: every open must
// succeed, whatever journal mode the files were left in and whoever comes first.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/database_states.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

using namespace platform::db;
using testing_support::TempDir;

namespace {

constexpr int kProcesses = 4;
constexpr int kFiles = 3;

// A child's exit code: kRefusedWrites plus the number of writes refused because another process
// kept the file in the write-ahead log (nothing is written into a log), when no other failure came.
constexpr int kRefusedWrites = 10;

// In a forked child: waits until the parent lets every child go at once, opens each file and
// reads it as a program does at start-up, then writes a row; a failure goes to `report` and ends
// the child with 1.
[[noreturn]] void openAllAsChild(const std::vector<std::filesystem::path>& files, int start, int report) {
  char go;
  while (read(start, &go, 1) < 0) {
  }
  int refused = 0;
  try {
    for (const auto& file : files) {
      Connection connection = Connection::openFile(file);
      connection.scalar(QStringLiteral("SELECT count(*) FROM Roles"));
      try {
        connection.execute(QStringLiteral("INSERT INTO Roles VALUES ('Column')"));
      } catch (const DbError& e) {
        if (e.sqliteCode() != kHeldInLog) throw;
        ++refused;
      }
    }
  } catch (const std::exception& e) {
    const std::string message = std::string(e.what()) + "\n";
    (void)!write(report, message.data(), message.size());
    _exit(1);
  } catch (...) {
    _exit(2);
  }
  _exit(kRefusedWrites + refused);
}

struct RoundResult {
  int failed = 0;
  int refused = 0;
  std::string messages;
};

// Starts kProcesses children that open `files` at the same moment, and waits for them all.
RoundResult openFromSeveralProcessesAtOnce(const std::vector<std::filesystem::path>& files) {
  std::array<int, 2> start{}, report{};
  if (pipe(start.data()) != 0 || pipe(report.data()) != 0) throw std::runtime_error("pipe failed");
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      close(report[0]);
      openAllAsChild(files, start[0], report[1]);
    }
    if (pid > 0) children.push_back(pid);
  }
  close(start[0]);
  close(report[1]);
  close(start[1]);  // every child reads end of file now: they all go at once
  RoundResult result;
  result.failed = kProcesses - static_cast<int>(children.size());
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) < kRefusedWrites) ++result.failed;
    else result.refused += WEXITSTATUS(status) - kRefusedWrites;
    if (WIFSIGNALED(status)) result.messages += "a child ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
  }
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) result.messages.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  return result;
}

TEST(DbConcurrentOpen, SeveralProcessesOpenAndWriteTheSameFilesAtOnce) {
  // Files in rollback-journal mode, as the installation leaves them, and in the write-ahead log,
  // as an earlier version left them: a writer alone with such a file switches it back, one that
  // meets another process with it open in the log is refused, writing nothing. Files with what a
  // killed write left beside them, a journal or an earlier version's log: the first opener plays
  // it and writes on while the others look at it. Each race is short, so it is run many times.
  struct Kind {
    const char* name;
    const char* journal;
    std::filesystem::path (*leave)(const std::filesystem::path& file, const std::filesystem::path& folder);
    int rounds;
  };
  const auto asItIs = [](const std::filesystem::path& file, const std::filesystem::path&) { return file; };
  for (const Kind& kind : {Kind{"rollback journal", "DELETE", asItIs, 50}, Kind{"write-ahead log", "WAL", asItIs, 20},
                           Kind{"a killed write's journal", "DELETE", &testing_support::copyWithUnfinishedWrite, 20},
                           Kind{"an earlier version's log", "DELETE", &testing_support::copyWithUnfoldedLog, 20}}) {
    int failedRounds = 0;
    std::string firstMessages;
    for (int round = 0; round < kind.rounds; ++round) {
      TempDir dir;
      std::vector<std::filesystem::path> files;
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "Base" + std::to_string(i) + ".mdb";
        files.push_back(
            kind.leave(db_test::makeDatabase(dir / name,
                                             std::string("PRAGMA journal_mode=") + kind.journal +
                                                 "; CREATE TABLE Roles(Name TEXT); INSERT INTO Roles VALUES ('Beam');"),
                       dir / ("left" + std::to_string(i))));
      }
      RoundResult result = openFromSeveralProcessesAtOnce(files);
      // Only a file left in the log can be held in it by another process.
      const bool mayRefuse = std::string(kind.journal) == "WAL" || kind.leave == &testing_support::copyWithUnfoldedLog;
      if (result.refused > 0 && !mayRefuse) ++result.failed;
      int rows = 0;
      for (const auto& file : files) {
        const std::string found = db_test::query(file, "PRAGMA integrity_check; SELECT count(*) FROM Roles");
        if (found.rfind("ok\n", 0) == 0) rows += std::stoi(found.substr(3)) - 1;
        else ++result.failed;
        result.messages += file.filename().string() + " holds: " + found + "\n";
      }
      if (rows + result.refused != kProcesses * kFiles) ++result.failed;
      if (result.failed == 0) continue;
      ++failedRounds;
      if (firstMessages.empty()) firstMessages = result.messages;
    }
    EXPECT_EQ(failedRounds, 0) << kind.name << ": rounds with a failed open, the first said:\n" << firstMessages;
  }
}

}  // namespace
