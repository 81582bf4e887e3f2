// File › Open of a named pipe, or of a link to one, as an exchange file, or of a file with one
// beside it as its journal: refused at once with the file's name and why, before anything waits
// on the pipe.
#include "zelmo/exchange/import_reader.h"

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelmo::exchange {
namespace {

// What File › Open reads of a file, each reader on its own; the message of the ImportError it
// raises, or "" when it raises none.
QStringList importMessages(const QString& name) {
  const rulebase::RuleBase base;
  const std::function<void()> readers[] = {
      [&] { readImportRules(name, base, QString(), {}); },
      [&] {
        QStringList refused;
        readImportTables(name, [](const QString&) { return QString(); }, {}, refused);
      },
  };
  QStringList messages;
  for (const auto& read : readers) {
    try {
      read();
      messages << QString();
    } catch (const ImportError& e) {
      messages << e.message();
    }
  }
  return messages;
}

TEST(ImportOfANamedPipe, IsRefusedAtOnceWithTheFilesName) {
  const testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "x.rul");
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    SCOPED_TRACE(file.string());
    const QString name = QString::fromStdString(file.string());
    QStringList messages;
    EXPECT_TRUE(pipe.returnsAtOnce([&] { messages = importMessages(name); }));
    const QString expected = name + " cannot be read: it is a named pipe, not a regular file.";
    EXPECT_EQ(messages, QStringList({expected, expected}));
  }
}

TEST(ImportOfANamedPipe, BesideTheFileAsItsJournalIsNamedAtOnce) {
  const testing_support::TempDir dir;
  const std::filesystem::path file = dir / "x.rul";
  ::sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const QString name = QString::fromStdString(file.string());
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    const testing_support::NamedPipe pipe(std::filesystem::path(file).concat(suffix));
    QStringList messages;
    EXPECT_TRUE(pipe.returnsAtOnce([&] { messages = importMessages(name); }));
    const QString expected = name + " cannot be read: x.rul" + suffix + " beside it is a named pipe, not a regular file.";
    EXPECT_EQ(messages, QStringList({expected, expected}));
  }
}

}  // namespace
}  // namespace zelmo::exchange
