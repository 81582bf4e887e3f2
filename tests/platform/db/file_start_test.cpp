// The first bytes of a file read beside this process's own locks on it: they stay held.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::db::Connection;
using platform::db::readFileStart;

// Whether another program (the sqlite3 tool, waiting for nothing) could begin writing the file now.
bool anotherProgramMayWrite(const std::filesystem::path& file) {
  return QProcess::execute("sqlite3", {QString::fromStdString(file.string()), "BEGIN IMMEDIATE; ROLLBACK;"}) == 0;
}

TEST(FileStart, ReadingTheHeaderKeepsTheWriteLockThisProcessHolds) {
  const testing_support::TempDir dir;
  const auto file = db_test::makeDatabase(dir / "x.rul", "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
  Connection writing = Connection::openFile(file);
  writing.begin();
  writing.execute("INSERT INTO t VALUES (2)");
  ASSERT_FALSE(anotherProgramMayWrite(file));

  EXPECT_EQ(readFileStart(file, 16), QByteArray("SQLite format 3\0", 16));
  EXPECT_FALSE(anotherProgramMayWrite(file)) << "the read dropped the lock of the write under way";
  writing.commit();
  EXPECT_EQ(db_test::query(file, "SELECT count(*) FROM t"), "2");
}

TEST(FileStart, WhatIsNoRegularFileGivesNothingAndIsNotWaitedFor) {
  const testing_support::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.rul").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.rul");
  for (const char* name : {"pipe.rul", "folder.rul", "missing.rul"}) EXPECT_TRUE(readFileStart(dir / name, 100).isEmpty()) << name;
  const auto small = db_test::makeDatabase(dir / "small.rul", "CREATE TABLE t(x);");
  EXPECT_EQ(readFileStart(small, 1 << 30).size(), qsizetype(std::filesystem::file_size(small)));
}

}  // namespace
