// Programs starting at the same time open the same database files at once: every open must
// succeed, whatever journal mode the files were left in and whoever comes first.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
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

// In a forked child: waits until the parent lets every child go at once, opens each file and
// reads it as a program does at start-up; a failure goes to `report` and ends the child with 1.
[[noreturn]] void openAllAsChild(const std::vector<std::filesystem::path>& files, int start, int report) {
  char go;
  while (read(start, &go, 1) < 0) {
  }
  try {
    for (const auto& file : files) {
      Connection connection = Connection::openFile(file);
      connection.scalar(QStringLiteral("SELECT count(*) FROM Roles"));
    }
  } catch (const std::exception& e) {
    const std::string message = std::string(e.what()) + "\n";
    (void)!write(report, message.data(), message.size());
    _exit(1);
  } catch (...) {
    _exit(2);
  }
  _exit(0);
}

struct RoundResult {
  int failed = 0;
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++result.failed;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) result.messages.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  return result;
}

TEST(DbConcurrentOpen, SeveralProcessesOpenTheSameFreshFilesAtOnce) {
  // Files in rollback-journal mode, as another tool may leave them: every opener switches them
  // to the write-ahead log, and they all try at the same moment. Files already in the
  // write-ahead log, as the installation leaves them: the first opener sets up its index while
  // the others read. Each race is short, so it is run many times.
  struct Kind {
    const char* name;
    const char* journal;
    int rounds;
  };
  for (const Kind& kind : {Kind{"rollback journal", "DELETE", 50}, Kind{"write-ahead log", "WAL", 20}}) {
    int failedRounds = 0;
    std::string firstMessages;
    for (int round = 0; round < kind.rounds; ++round) {
      TempDir dir;
      std::vector<std::filesystem::path> files;
      for (int i = 0; i < kFiles; ++i)
        files.push_back(db_test::makeDatabase(dir / ("Base" + std::to_string(i) + ".mdb"),
                                              std::string("PRAGMA journal_mode=") + kind.journal +
                                                  "; CREATE TABLE Roles(Name TEXT); INSERT INTO Roles VALUES ('Beam');"));
      const RoundResult result = openFromSeveralProcessesAtOnce(files);
      if (result.failed == 0) continue;
      ++failedRounds;
      if (firstMessages.empty()) firstMessages = result.messages;
    }
    EXPECT_EQ(failedRounds, 0) << kind.name << ": rounds with a failed open, the first said:\n" << firstMessages;
  }
}

}  // namespace
