// File › Open of a named pipe, or of a link to one, as an exchange file: refused at once with
// the file's name and why, before anything waits on the pipe.
#include "zelmo/exchange/import_reader.h"

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

TEST(ImportOfANamedPipe, IsRefusedAtOnceWithTheFilesName) {
  const testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "x.rul");
  const rulebase::RuleBase base;
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    const QString name = QString::fromStdString(file.string());
    const struct {
      const char* reader;
      std::function<void()> read;
    } readers[] = {
        {"rules", [&] { readImportRules(name, base, QString(), {}); }},
        {"tables",
         [&] {
           QStringList refused;
           readImportTables(name, [](const QString&) { return QString(); }, {}, refused);
         }},
    };
    for (const auto& r : readers) {
      SCOPED_TRACE(file.string() + ", " + r.reader);
      QString message;
      EXPECT_TRUE(pipe.returnsAtOnce([&] {
        try {
          r.read();
        } catch (const ImportError& e) {
          message = e.message();
        }
      }));
      EXPECT_EQ(message, name + " cannot be read: it is a named pipe, not a regular file.");
    }
  }
}

}  // namespace
}  // namespace zelmo::exchange
