// Reading files that may be no files: what is refused, at once, and the words for it.
#include "common/read_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <string>

#include "common/cp1251.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

namespace {

using common::FileKind;
namespace fs = std::filesystem;

TEST(ReadFile, ReadsRegularFilesAndRefusesTheRestAtOnce) {
  const testing_support::TempDir dir;
  std::ofstream(dir / "spec.ini") << "precision=2\r\n";
  fs::create_symlink("spec.ini", dir / "link.ini");
  fs::create_directory(dir / "folder.ini");
  fs::create_symlink("loop.ini", dir / "loop.ini");
  const testing_support::NamedPipe pipe(dir / "pipe.ini");
  const struct {
    fs::path path;
    FileKind kind;
    const char* english;
    const char* russian;
  } cases[] = {
      {dir / "spec.ini", FileKind::Regular, "", ""},
      {dir / "link.ini", FileKind::Regular, "", ""},
      {dir / "missing.ini", FileKind::Missing, "file not found", "файл не найден"},
      {dir / "folder.ini", FileKind::Folder, "it is a folder", "это папка"},
      {pipe.path(), FileKind::NamedPipe, "it is a named pipe, not a regular file", "это именованный канал, а не обычный файл"},
      {pipe.link(), FileKind::NamedPipe, "it is a named pipe, not a regular file", "это именованный канал, а не обычный файл"},
      {dir / "loop.ini", FileKind::LinkLoop, "it is a loop of symbolic links", "это петля символических ссылок"},
      {"/dev/zero", FileKind::Device, "it is a device, not a regular file", "это устройство, а не обычный файл"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    common::ReadFailure failure;
    std::optional<QByteArray> bytes;
    QFile file;
    bool opened = false;
    EXPECT_TRUE(testing_support::NamedPipe::returnsAtOnce(pipe.path(), [&] {
      bytes = common::readRegularFile(c.path, &failure);
      opened = common::openRegularFile(file, QString::fromStdString(c.path.string()));
    }));
    EXPECT_EQ(bytes.has_value(), c.kind == FileKind::Regular);
    EXPECT_EQ(opened, c.kind == FileKind::Regular);
    if (c.kind == FileKind::Regular) {
      EXPECT_EQ(*bytes, "precision=2\r\n");
      EXPECT_EQ(file.readAll(), "precision=2\r\n");
      continue;
    }
    EXPECT_EQ(failure.kind, c.kind);
    EXPECT_EQ(failure.message().toStdString(), "cannot read " + c.path.string() + ": " + c.english);
    EXPECT_EQ(failure.messageRu(), QStringLiteral("Не удалось прочитать файл %1: %2").arg(QString::fromStdString(c.path.string()), QString::fromUtf8(c.russian)));
  }
}

// The text files of the host are read through the same open.
TEST(ReadFile, TextLinesOfANamedPipeAreRefusedWithTheFilesName) {
  const testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "spec.ini");
  std::string message;
  EXPECT_TRUE(pipe.returnsAtOnce([&] {
    try {
      common::cp1251::readLines(pipe.path());
    } catch (const common::FileReadError& e) {
      message = e.what();
    }
  }));
  EXPECT_EQ(message, "cannot read " + pipe.path().string() + ": it is a named pipe, not a regular file");
}

}  // namespace
