// The exit steps: each runs when the one before it failed, and the rule database is always
// left valid, compacted when the compaction itself did not fail.
#include "zelmo/shell/session_exit.h"

#include "platform/db/db.h"
#include "tests/support/database_states.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace zelmo::shell {
namespace {

namespace fs = std::filesystem;

// The steps of a window, recording the order; one of them fails on purpose.
class RecordingSteps : public ExitSteps {
 public:
  RecordingSteps(QString failing, ConnectionStringLookup lookup) : failing_(std::move(failing)), lookup_(std::move(lookup)) {}
  QStringList ran;
  bool cancel = false;

  void writeStackRatios() override { run("stack ratios"); }
  void writeWindowSize() override { run("window size"); }
  QStringList rememberedEntries() override {
    run("open rules");
    return {"CR-A"};
  }
  void writeRememberedRules(const QStringList&) override { run("remembered rules"); }
  bool saveAllRules() override {
    run("save all");
    return cancel;
  }
  void writeToolbarBands() override { run("toolbar bands"); }
  void compactRuleDatabase() override {
    run("compaction");
    shell::compactRuleDatabase(lookup_, platform::db::fileIdentity(
        platform::db::databasePathFromConnectionString(lookup_(QStringLiteral("MirelRules"))).toStdString()));
  }
  void processEvents() override { run("repaint"); }

 private:
  void run(const QString& step) {
    ran.append(step);
    if (step == failing_) throw std::runtime_error("injected failure");
  }
  QString failing_;
  ConnectionStringLookup lookup_;
};

// A rule database with much free space to give back.
fs::path makeRuleDatabase(const testing_support::TempDir& dir) {
  const fs::path file = dir / "MirelRules.mdb";
  platform::db::Connection db = platform::db::Connection::create(file);
  db.executeScript(
      "CREATE TABLE RulesNew (Key INTEGER PRIMARY KEY, JointID TEXT, P TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
      " INSERT INTO RulesNew (JointID, P) SELECT 'R' || i, printf('%.2000c', 'x') FROM n;"
      "DELETE FROM RulesNew WHERE Key > 10;");
  return file;
}

bool integrityOk(const fs::path& file) {
  QProcess sqlite;
  sqlite.start("sqlite3", {QString::fromStdString(file.string()), "PRAGMA integrity_check; SELECT count(*) FROM RulesNew;"});
  sqlite.waitForFinished();
  return sqlite.readAllStandardOutput().trimmed() == "ok\n10";
}

const QStringList kSteps = {"stack ratios",  "window size", "open rules", "remembered rules",
                            "save all",      "toolbar bands", "compaction", "repaint"};

TEST(SessionExit, EveryStepRunsAfterAnyFailureAndTheDatabaseStaysValid) {
  for (const QString& failing : kSteps) {
    testing_support::TempDir dir;
    const fs::path file = makeRuleDatabase(dir);
    const auto sizeBefore = fs::file_size(file);
    const QString connection = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + QString::fromStdString(file.string());
    RecordingSteps steps(failing, [&](const QString& name) { return name == u"MirelRules" ? connection : QString(); });
    QStringList failures;
    EXPECT_FALSE(saveSessionOnExit(steps, [&](const QString& step, const QString&) { failures.append(step); }));
    EXPECT_EQ(steps.ran, kSteps) << failing.toStdString();
    EXPECT_EQ(failures, QStringList{failing});
    EXPECT_TRUE(integrityOk(file)) << failing.toStdString();
    if (failing != u"compaction") {
      EXPECT_LT(fs::file_size(file), sizeBefore / 4) << failing.toStdString();
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {  // no temporary file left behind
      EXPECT_TRUE(entry.path().filename().string().rfind("MirelRules.mdb", 0) == 0) << entry.path();
    }
  }
}

TEST(SessionExit, CancelKeepsTheProgramOpenAfterEveryStep) {
  testing_support::TempDir dir;
  const fs::path file = makeRuleDatabase(dir);
  const QString connection = "DBQ=" + QString::fromStdString(file.string());
  RecordingSteps steps({}, [&](const QString&) { return connection; });
  steps.cancel = true;
  EXPECT_TRUE(saveSessionOnExit(steps));
  EXPECT_EQ(steps.ran, kSteps);
}

TEST(SessionExit, FailedCompactionLeavesTheOriginalUntouched) {
  testing_support::TempDir dir;
  const fs::path file = makeRuleDatabase(dir);
  const auto before = fs::file_size(file);
  // A folder that cannot take the compacted copy: the rule database stays as it was.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const QString connection = "DBQ=" + QString::fromStdString(file.string());
  const bool refused = ::access(dir.path().c_str(), W_OK) != 0;  // root may write anyway
  if (refused) {
    EXPECT_ANY_THROW(compactRuleDatabase([&](const QString&) { return connection; }, platform::db::fileIdentity(file)));
  }
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_TRUE(integrityOk(file));
  if (refused) {
    EXPECT_EQ(fs::file_size(file), before);
  }
  EXPECT_ANY_THROW(compactRuleDatabase([](const QString&) { return QStringLiteral("DBQ=/no/such/MirelRules.mdb"); }, {}));
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Another file moved into the place of the rule database while Zelmo runs is not compacted: the
// exit tells why in its one line and leaves the file byte for byte as it is, with its write-ahead
// log (a copy made under an earlier version, in the log's mode, holds the rule table too).
TEST(SessionExit, AFileMovedIntoThePlaceOfTheRuleDatabaseIsLeftAsItIs) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& file, const fs::path& folder)> make;  // the file moved in
  };
  const auto stranger = [](const char* script) {
    return [script](const fs::path& file, const fs::path& folder) {
      fs::create_directories(folder);
      const fs::path made = folder / file.filename();
      EXPECT_EQ(QProcess::execute("sqlite3", {QString::fromStdString(made.string()), script}), 0);
      return made;
    };
  };
  const Case cases[] = {
      {"another program's database", stranger("CREATE TABLE unrelated (x); INSERT INTO unrelated VALUES ('kept');")},
      {"another program's database in write-ahead-log mode",
       stranger("PRAGMA journal_mode=WAL; CREATE TABLE unrelated (x); INSERT INTO unrelated VALUES ('kept');")},
      {"a copy of the rule database",
       [](const fs::path& file, const fs::path& folder) {
         fs::create_directories(folder);
         fs::copy_file(file, folder / file.filename());
         return folder / file.filename();
       }},
      {"a copy of the rule database in write-ahead-log mode, with a change in its log",
       [](const fs::path& file, const fs::path& folder) { return testing_support::copyWithUnfoldedLog(file, folder); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path file = makeRuleDatabase(dir);
    const platform::db::FileIdentity opened = platform::db::fileIdentity(file);
    const fs::path replacement = c.make(file, dir / "elsewhere");
    fs::rename(file, dir / "moved away.mdb");
    fs::rename(replacement, file);
    const bool withLog = fs::exists(replacement.string() + "-wal");
    if (withLog) fs::rename(replacement.string() + "-wal", file.string() + "-wal");
    const std::string before = bytesOf(file), logBefore = bytesOf(file.string() + "-wal");
    const QString connection = "DBQ=" + QString::fromStdString(file.string());
    try {
      compactRuleDatabase([&](const QString&) { return connection; }, opened);
      ADD_FAILURE() << "compacted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("another file was put in the place"), std::string::npos) << e.what();
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(fs::exists(file.string() + "-wal"), withLog);
    EXPECT_EQ(bytesOf(file.string() + "-wal"), logBefore);
    for (const char* suffix : {"-journal", "-shm"}) EXPECT_FALSE(fs::exists(file.string() + suffix)) << suffix;
  }
}

}  // namespace
}  // namespace zelmo::shell
