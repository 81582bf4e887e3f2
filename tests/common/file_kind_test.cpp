// What a path names, links followed, and the reason given for each thing that is no regular file.
#include "common/file_kind.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

namespace {

using common::FileKind;
namespace fs = std::filesystem;

TEST(FileKind, TellsRegularFilesFromEverythingElseAndSaysWhy) {
  const testing_support::TempDir dir;
  std::ofstream(dir / "rules.mdb") << "x";
  fs::create_directory(dir / "folder.mdb");
  fs::create_symlink("rules.mdb", dir / "link.mdb");
  fs::create_symlink("gone.mdb", dir / "dangling.mdb");
  const testing_support::NamedPipe pipe(dir / "x.rul");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "s.mdb").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    fs::path path;
    FileKind kind;
    const char* reason;
  } cases[] = {
      {dir / "rules.mdb", FileKind::Regular, nullptr},
      {dir / "link.mdb", FileKind::Regular, nullptr},
      {dir / "missing.mdb", FileKind::Missing, "file not found"},
      {dir / "dangling.mdb", FileKind::Missing, "file not found"},
      {dir / "folder.mdb", FileKind::Folder, "it is a folder"},
      {pipe.path(), FileKind::NamedPipe, "it is a named pipe, not a regular file"},
      {pipe.link(), FileKind::NamedPipe, "it is a named pipe, not a regular file"},
      {"/dev/null", FileKind::Device, "it is a device, not a regular file"},
      {socketPath, FileKind::Socket, "it is a socket, not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::fileKind(c.path), c.kind) << c.path;
    const char* reason = common::notRegularFileReason(c.kind);
    EXPECT_EQ(reason ? std::string(reason) : "", c.reason ? std::string(c.reason) : "") << c.path;
  }
  ::close(listening);
}

}  // namespace
