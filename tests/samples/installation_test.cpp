// The sample installation built from the repository's samples/: tree, databases, registry, environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/sample_installation.h"

namespace fs = std::filesystem;
using testing_support::SampleInstallation;
using testing_support::readAll;

namespace {

// Runs the sqlite3 shell on the database, so the file is read by a tool other than ours.
std::string sqliteShell(const fs::path& database, const std::string& sql) {
  // The path stands in single quotes and the SQL in double quotes, so SQL passed here may use
  // single quotes but not double quotes, $ or backticks. Error output is joined in, so a failing
  // query shows up in the compared text.
  const std::string command = "sqlite3 -batch '" + database.string() + "' \"" + sql + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  // A line longer than the buffer arrives in several pieces, which are joined again in out.
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

TEST(SampleInstallation, LaysOutTheHostTreeRegistryAndRuntime) {
  // Constructing the sample also sets the two environment variables checked below.
  SampleInstallation sample;
  EXPECT_EQ(sample.hostRoot(), sample.root() / "host");
  for (const char* folder : {"host/Tavrina/Bin", "host/Tavrina/Data", "host/Tavrina/Support", "windows/Fonts"})
    EXPECT_TRUE(fs::is_directory(sample.root() / folder)) << folder;
  // Masking with perms::all leaves just the nine permission bits, here 0700: the runtime folder is
  // for its owner alone, as the hive file below is with 0600.
  EXPECT_EQ(fs::status(sample.runtimeRoot()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(sample.registryRoot() / "HKCU.reg").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // AutoCAD's shape fonts the statements use, beside its program.
  for (const char* font : {"greeks.shx", "txt.shx"})
    EXPECT_TRUE(fs::is_regular_file(sample.root() / "ProgramFiles/Autodesk/AutoCAD2010/Fonts" / font)) << font;

  EXPECT_EQ(std::string(std::getenv("STEELSUITE_REGISTRY")), sample.registryRoot().string());
  EXPECT_EQ(std::string(std::getenv("STEELSUITE_RUNTIME")), sample.runtimeRoot().string());
  // The script must export the same two paths that the process itself was given, in single quotes
  // so that a shell takes them literally.
  const std::string environment = readAll(sample.root() / "environment.sh");
  EXPECT_NE(environment.find("export STEELSUITE_REGISTRY='" + sample.registryRoot().string() + "'"), std::string::npos);
  EXPECT_NE(environment.find("export STEELSUITE_RUNTIME='" + sample.runtimeRoot().string() + "'"), std::string::npos);
}

TEST(SampleInstallation, BuildsTheSettingsDatabase) {
  SampleInstallation sample;
  const fs::path db = sample.hostRoot() / "Tavrina" / "Data" / "MirelSettings.mdb";
  ASSERT_TRUE(fs::is_regular_file(db));
  // upper() makes the lookup independent of how the key is spelled in the table. The shell ends
  // its output with a newline, hence the \n in the expected text.
  EXPECT_EQ(sqliteShell(db, "select Value from Default_STR where upper(Key) = 'ODBC_OWNERKEY'"), "TAVRINA\n");
  EXPECT_EQ(sqliteShell(db, "pragma integrity_check"), "ok\n");
  // concat adds to the file name itself, giving MirelSettings.mdb.building, where the / operator
  // would name something inside it.
  EXPECT_FALSE(fs::exists(fs::path(db).concat(".building")));
}

// Every database is one file, in the rollback-journal mode the programs keep: none of them has
// to switch a file's journal mode, and nothing lies beside a file.
TEST(SampleInstallation, LeavesEveryDatabaseInRollbackJournalMode) {
  SampleInstallation sample;
  int databases = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sample.root())) {
    if (entry.path().extension() != ".mdb") continue;
    ++databases;
    // Checked before the shell opens the file, since opening a database in write-ahead-log mode
    // can itself create -wal and -shm files.
    for (const char* beside : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(fs::path(entry.path()).concat(beside))) << entry.path() << beside;
    // Write-ahead-log mode is recorded in the file, so a new connection would answer wal here; for
    // other files it starts out with delete.
    EXPECT_EQ(sqliteShell(entry.path(), "pragma journal_mode"), "delete\n") << entry.path();
  }
  // Without a lower bound the test would also pass if the walk found no database at all.
  EXPECT_GE(databases, 20);
}

TEST(SampleInstallation, WritesEveryHiveWithPlaceholdersExpanded) {
  SampleInstallation sample;
  for (const char* hive : {"HKLM64.reg", "HKLM32.reg", "HKCU.reg", "HKCR.reg"}) {
    const std::string text = readAll(sample.registryRoot() / hive);
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << hive;
    // Searching from 1 skips the header at the start; a second one would mean that a piece's own
    // header was merged in.
    EXPECT_EQ(text.find("Windows Registry Editor", 1), std::string::npos) << hive;
    // Stricter than looking for known placeholders: a hive value with a percent sign of its own
    // would fail here too.
    EXPECT_EQ(text.find('%'), std::string::npos) << hive;
  }
  const std::string hklm = readAll(sample.registryRoot() / "HKLM64.reg");
  // In the file a backslash is written doubled, so these four in the C++ literal stand for two in
  // the text and one in the value.
  EXPECT_NE(hklm.find("\"DataPath\"=\"" + sample.hostRoot().string() + "\\\\\""), std::string::npos) << hklm;
  EXPECT_NE(hklm.find("\"SystemRoot\"=\"" + sample.root().string() + "\\\\windows\""), std::string::npos) << hklm;
  EXPECT_NE(hklm.find("DBQ=" + sample.hostRoot().string() + "\\\\Tavrina\\\\Data\\\\MirelSettings.mdb"),
            std::string::npos) << hklm;
}

TEST(SampleInstallation, EachInstanceIsItsOwnAndRestoresTheEnvironment) {
  // Set before either instance exists, so that there is a known value to come back to.
  setenv("STEELSUITE_REGISTRY", "before", 1);
  fs::path first;
  {
    // Both live at once and end in reverse order, b before a, so the variable must come back
    // correctly through two nested changes.
    SampleInstallation a;
    SampleInstallation b;
    first = a.root();
    EXPECT_NE(a.root(), b.root());
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(std::string(std::getenv("STEELSUITE_REGISTRY")), "before");
}

TEST(SampleInstallation, ItsHivesLoadInTheRegistryStandIn) {
  SampleInstallation sample;
  using platform::registry::Hive;
  // Must come after the sample, whose constructor points the environment at its own hives.
  const auto registry = platform::registry::Registry::fromEnvironment();
  EXPECT_EQ(registry.root(), sample.registryRoot());
  // The key is found despite its leading backslash, and the doubled backslash of the file is read
  // back as a single one.
  EXPECT_EQ(registry.getString(Hive::LocalMachine, "\\SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment", "DataPath"),
            sample.hostRoot().string() + "\\");
  EXPECT_EQ(registry.getString(Hive::LocalMachine, "Software\\Valmora\\DatabaseConnections", "MirelSettings"),
            "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + sample.hostRoot().string() + "\\Tavrina\\Data\\MirelSettings.mdb");
}

}  // namespace
