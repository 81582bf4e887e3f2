// Two processes writing one hive at once lose nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"

namespace platform::registry {
namespace {

constexpr int kValuesPerWriter = 200;

// Runs in a child process: writes kValuesPerWriter values named after the writer.
[[noreturn]] void writeValues(const std::filesystem::path& root, char writer) {
  Registry reg(root);
  for (int i = 0; i < kValuesPerWriter; ++i) {
    const std::string name = std::string(1, writer) + std::to_string(i);
    if (reg.setValue(Hive::CurrentUser, "Software\\Race", name, Value::dword(uint32_t(i))) != Status::Ok) _exit(1);
  }
  _exit(0);
}

TEST(RegistryConcurrency, TwoWritingProcessesLoseNothing) {
  testing_support::TempDir dir;
  Registry reg(dir.path());
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "Software\\Race", "Before", Value::string("x")), Status::Ok);

  std::vector<pid_t> children;
  for (char writer : {'a', 'b'}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) writeValues(dir.path(), writer);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::set<std::string> names;
  std::string name;
  Value value;
  for (uint32_t i = 0; reg.enumValue(Hive::CurrentUser, "Software\\Race", i, name, value) == Status::Ok; ++i)
    names.insert(name);
  EXPECT_EQ(names.size(), 1u + 2 * kValuesPerWriter);
  for (char writer : {'a', 'b'})
    for (int i = 0; i < kValuesPerWriter; ++i)
      EXPECT_EQ(reg.getDword(Hive::CurrentUser, "Software\\Race", std::string(1, writer) + std::to_string(i)), uint32_t(i));
}

}  // namespace
}  // namespace platform::registry
