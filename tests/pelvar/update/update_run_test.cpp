// Whole update runs: on a small installation with one product database, and on the sample
// installation with all seventeen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include "pelvar/update/database_updater.h"
#include "pelvar/update/mrv_database.h"
#include "platform/odbc/driver_sqlite.h"
#include "platform/registry/registry.h"
#include "tests/pelvar/few_files_left.h"
#include "tests/pelvar/update/fixture_databases.h"
#include "tests/support/named_pipe.h"
#include "tests/support/sample_installation.h"
#include "tests/support/temp_dir.h"

namespace pelvar::update {
namespace {

using testing::CreateDatabase;
using testing::Query;

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The whole file, to compare byte for byte.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The companions SQLite may leave beside a database file, those found there, joined.
std::string NothingBeside(const fs::path& file) {
  std::string found;
  for (const char* beside : {"-journal", "-wal", "-shm"})
    if (fs::exists(fs::path(file).concat(beside))) found += beside;
  return found;
}

// While it lives, the first row any connection of this process changes in the database file, or
// the first commit of a changed row (the ODBC driver's included, which shares the process's
// SQLite), runs `act` first: a file renamed over it in the middle of a transaction, or while the
// commit writes, say.
class RenameAt {
 public:
  enum class Moment { FirstChange, Commit };
  RenameAt(Moment moment, const fs::path& file, std::function<void()> act) {
    State() = {moment, file, std::move(act)};
    sqlite3_auto_extension(Entry());
  }
  ~RenameAt() {
    sqlite3_cancel_auto_extension(Entry());
    State() = {};
  }
  RenameAt(const RenameAt&) = delete;
  RenameAt& operator=(const RenameAt&) = delete;

 private:
  struct Watch {
    Moment moment = Moment::FirstChange;
    fs::path file;
    std::function<void()> act;
    bool changed = false;
  };
  static Watch& State() {
    static Watch watch;
    return watch;
  }
  static void Act() {
    if (const std::function<void()> act = std::exchange(State().act, nullptr)) act();
  }
  static void Changed(void*, int, const char*, const char*, sqlite3_int64) {
    State().changed = true;
    if (State().moment == Moment::FirstChange) Act();
  }
  // A switch out of the write-ahead log commits a change of the file's header, which is no row.
  static int Committing(void*) {
    if (State().changed) Act();
    return 0;  // the commit goes on
  }
  static int Hook(sqlite3* db, char**, const void*) {
    const char* name = sqlite3_db_filename(db, "main");
    std::error_code error;
    if (!name || !*name || !fs::equivalent(name, State().file, error)) return SQLITE_OK;
    sqlite3_update_hook(db, &Changed, nullptr);
    if (State().moment == Moment::Commit) sqlite3_commit_hook(db, &Committing, nullptr);
    return SQLITE_OK;
  }
  static void (*Entry())() { return reinterpret_cast<void (*)()>(&Hook); }
};

// While it lives, SQLite in this process (the ODBC driver's included) deletes files through a
// layer over its default file layer that notes, for each journal deleted, whether the folder is
// to be synced after the deletion: without that a power cut can bring the journal back, and the
// next open plays it, undoing the commit it ended. Asked to, it fails the sync of the folder after
// the first deletion of one journal, as SQLite's own layer reports such a failure.
class JournalDeletions {
 public:
  JournalDeletions() {
    Below() = sqlite3_vfs_find(nullptr);
    vfs_ = *Below();
    vfs_.zName = "journal-deletions";
    vfs_.xDelete = &Delete;
    Synced().clear();
    Failing() = {};
    sqlite3_vfs_register(&vfs_, 1);
  }
  // The sync of the folder after the next deletion of `journal` fails with the system's `error`.
  void FailFolderSyncAfter(const fs::path& journal, int error) { Failing() = {journal.string(), error}; }
  ~JournalDeletions() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(Below(), 1);
  }
  JournalDeletions(const JournalDeletions&) = delete;
  JournalDeletions& operator=(const JournalDeletions&) = delete;
  // For each journal deleted, in order, whether its folder was to be synced after.
  const std::vector<bool>& FolderSynced() const { return Synced(); }

 private:
  static sqlite3_vfs*& Below() {
    static sqlite3_vfs* below = nullptr;
    return below;
  }
  static std::vector<bool>& Synced() {
    static std::vector<bool> synced;
    return synced;
  }
  struct Failure {
    std::string journal;
    int error = 0;
  };
  static Failure& Failing() {
    static Failure failing;
    return failing;
  }
  static int Delete(sqlite3_vfs*, const char* path, int syncFolder) {
    if (std::string_view(path).ends_with("-journal")) Synced().push_back(syncFolder != 0);
    const int deleted = Below()->xDelete(Below(), path, syncFolder);
    if (deleted != SQLITE_OK || path != Failing().journal) return deleted;
    errno = std::exchange(Failing(), {}).error;
    return SQLITE_IOERR_DIR_FSYNC;
  }
  sqlite3_vfs vfs_{};
};

// A host data folder with a configuration naming one product database, MirelRules.
class SmallInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "registry" / "HKLM64.reg",
              "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment]\n"
              "\"DataPath\"=\"" + host().string() + "\"\n");
    WriteFile(host() / "Configuration" / "DatabaseConfiguration.xml",
              "<KelvianSteel>\n  <DataSource Platform=\"x64\" Name=\"MirelRules\" Value=\"DRIVER={Kelvian ODBC Driver};UID=;PWD=;DBQ=" +
                  (host() / "MirelRules.mdb").string() + "\" />\n</KelvianSteel>\n");
    CreateDatabase(host() / "MirelRules.mdb", testing::VersionTableSql(9, 0, 0, 1) + testing::MetadataTablesSql() +
        "CREATE TABLE Parts ([ID] INTEGER NOT NULL, [Name] VARCHAR(20), PRIMARY KEY ([ID]));"
        "INSERT INTO Parts VALUES (1,'one'),(2,'two');"
        "INSERT INTO InfoTableRelations VALUES (1,'Parts','ID','PrimaryKey'),(2,'Bad','ID','PrimaryKey');");
  }
  fs::path host() const { return dir_.path() / "host"; }
  fs::path target() const { return host() / "MirelRules.mdb"; }
  // The configuration names MirelBase.mdb beside MirelRules.
  void ConfigureRulesAndBase() {
    WriteFile(host() / "Configuration" / "DatabaseConfiguration.xml",
              "<KelvianSteel>\n  <DataSource Platform=\"x64\" Name=\"MirelRules\" Value=\"DBQ=" + target().string() +
                  "\" />\n  <DataSource Platform=\"x64\" Name=\"MirelBase\" Value=\"DBQ=" + (host() / "MirelBase.mdb").string() +
                  "\" />\n</KelvianSteel>\n");
  }
  fs::path base() const { return host() / "MirelBase.mdb"; }
  // MirelBase beside MirelRules, of version 9 with an empty table Notes, and patches for it: a.mdb
  // (version 10) and b.mdb (11) each add a row to Notes, and the project patch p.mdb.
  void ConfigureBaseWithPatches() {
    ConfigureRulesAndBase();
    AddPatch("a.mdb", 10, "(1,'MirelBase','P10','Notes',0,0,0)", "CREATE TABLE P10 ([ID] INTEGER); INSERT INTO P10 VALUES (10);");
    AddPatch("b.mdb", 11, "(1,'MirelBase','P11','Notes',0,0,0)", "CREATE TABLE P11 ([ID] INTEGER); INSERT INTO P11 VALUES (11);");
    AddProjectPatch(testing::kUpdateTableSql);
  }
  // A fresh MirelBase of version 9 with an empty table Notes, in the journal mode given.
  void CreateBase(const std::string& journalMode) const {
    fs::remove(base());
    CreateDatabase(base(), "PRAGMA journal_mode=" + journalMode + ";" + testing::VersionTableSql(9, 0, 0, 1) +
                               testing::MetadataTablesSql() + "CREATE TABLE Notes ([ID] INTEGER);");
  }
  // A version patch: its version, its UpdateTable rows, and its tables.
  void AddPatch(const std::string& file, int major, const std::string& rows, const std::string& tables) {
    fs::create_directories(host() / "DatabaseUpdate");
    CreateDatabase(host() / "DatabaseUpdate" / file,
                   testing::VersionTableSql(major, 0, 0, 1) +
                       "CREATE TABLE UpdateTable ([ID] INTEGER PRIMARY KEY, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50),"
                       " [TargetTable] VARCHAR(50), [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT);"
                       "INSERT INTO UpdateTable VALUES " + rows + ";" + tables);
  }
  // The project patch p.mdb, of projects version Steel 3, with the statements of `more`.
  void AddProjectPatch(const std::string& more) {
    fs::create_directories(host() / "DatabaseUpdate" / "Projects");
    CreateDatabase(host() / "DatabaseUpdate" / "Projects" / "p.mdb",
                   "CREATE TABLE VlkProjectsVersion ([Attribute] VARCHAR(255), [Value] VARCHAR(255));"
                   "INSERT INTO VlkProjectsVersion VALUES ('Steel','3');" + more);
  }
  // One run; `afterConnecting` acts between the connections to the databases and the passes.
  void Run(const std::function<void()>& afterConnecting = {}) {
    bool outdatedCheck = true;
    const platform::registry::Registry registry(dir_.path() / "registry");
    DatabaseUpdater updater(registry, Flavour::X64(), outdatedCheck);
    if (afterConnecting) afterConnecting();
    updater.Run();
  }
  std::string State() const { return Query(target(), "SELECT * FROM Parts ORDER BY ID") + "/" +
                                     Query(target(), "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"); }

  testing_support::TempDir dir_;
};

TEST_F(SmallInstallation, PatchesApplyOldestFirstAndStampTheNewestVersion) {
  AddPatch("b.mdb", 11, "(1,'MirelRules','P11','Parts',0,0,0)",
           "CREATE TABLE P11 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P11 VALUES (2,'eleven');");
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten'),(3,'three');");
  AddPatch("c.mdb", 8, "(1,'MirelRules','P10','Parts',0,1,0)", "CREATE TABLE P10 ([ID] INTEGER);");
  testing::CapturedReports reports;
  Run();
  EXPECT_EQ(State(), "1|one\n2|eleven\n3|three/11");
  std::vector<std::string> patches;  // the other 16 databases are not configured here
  for (const std::string& line : reports.Lines())
    if (line.rfind("Patch", 0) == 0) patches.push_back(line);
  EXPECT_EQ(patches, (std::vector<std::string>{"Patch a.mdb applied to MirelRules database.",
                                               "Patch b.mdb applied to MirelRules database."}));
}

// An earlier version left the product databases in the write-ahead log: one that takes a patch is
// back in the rollback journal afterwards, with nothing beside it; one only read (no patch due)
// is left as it was, to the byte. The patches keep their mode.
TEST_F(SmallInstallation, ADatabaseInTheWriteAheadLogIsPatchedInTheRollbackJournalAndOnlyReadOneKeepsItsMode) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  CreateDatabase(host() / "DatabaseUpdate" / "a.mdb", "PRAGMA journal_mode=WAL;");
  CreateDatabase(target(), "PRAGMA journal_mode=WAL;");
  testing::CapturedReports reports;
  Run();
  EXPECT_EQ(State(), "1|one\n2|two\n3|three/10");
  EXPECT_TRUE(reports.Contains("Patch a.mdb applied to MirelRules database."));
  EXPECT_EQ(Query(target(), "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(Query(host() / "DatabaseUpdate" / "a.mdb", "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(NothingBeside(target()), "");

  CreateDatabase(target(), "PRAGMA journal_mode=WAL;");
  const std::string bytes = FileBytes(target());
  Run();
  EXPECT_EQ(FileBytes(target()), bytes);
  EXPECT_EQ(Query(target(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(NothingBeside(target()), "");
}

// Another program's database (or one that no longer is the product's: no version table) in the
// place of a product database: told in one line, and left to the byte, whatever its journal mode,
// while the other database takes its patches.
TEST_F(SmallInstallation, AStrangersDatabaseIsToldInOneLineAndLeftByteEqual) {
  const fs::path base = host() / "MirelBase.mdb";
  ConfigureRulesAndBase();
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0),(2,'MirelBase','P10','Parts',0,0,1)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  AddProjectPatch(testing::kUpdateTableSql);
  const struct {
    fs::path file;
    const char* name;
    const char* journalMode;
  } cases[] = {{target(), "MirelRules", "DELETE"}, {base, "MirelBase", "WAL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path product = c.file == base ? target() : base;
    for (const fs::path& file : {target(), base}) fs::remove(file);
    CreateDatabase(product, testing::VersionTableSql(9, 0, 0, 1) + testing::MetadataTablesSql() +
                                "CREATE TABLE Parts ([ID] INTEGER NOT NULL, [Name] VARCHAR(20), PRIMARY KEY ([ID]));");
    CreateDatabase(c.file, std::string("PRAGMA journal_mode=") + c.journalMode +
                               "; CREATE TABLE Orders (No INTEGER PRIMARY KEY, Client TEXT); INSERT INTO Orders VALUES (1, 'Smith');");
    const std::string bytes = FileBytes(c.file);
    testing::CapturedReports reports;
    Run();
    EXPECT_EQ(FileBytes(c.file), bytes);
    EXPECT_EQ(NothingBeside(c.file), "");
    std::vector<std::string> aboutIt;
    for (const std::string& line : reports.Lines())
      if (line.find(c.name) != std::string::npos) aboutIt.push_back(line);
    EXPECT_EQ(aboutIt, std::vector<std::string>{std::string(c.name) + " database, file " + c.file.string() +
                                                ": it is not (or no longer) the product's database: it has no table \"VlkVersion\""});
    EXPECT_EQ(Query(product, "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"), "10");
    EXPECT_EQ(Query(product, "SELECT count(*) FROM VlkProjectsVersion"), "1");
  }
}

// A copy of MirelBase, older than the patches, renamed over it while the launcher patches it (left
// in the write-ahead log by an earlier version): between two patches, in the middle of one, or
// while its commit writes. Nothing of the launcher's writes lies beside the copy afterwards, and
// the copy reads its own version; the replacement is told once, in one line that says what became
// of the patch: not applied, or applied to the file moved away and not to the copy.
TEST_F(SmallInstallation, ADatabaseRestoredByRenameDuringPatchingKeepsItsOwnVersionAndNothingBesideIt) {
  const fs::path base = this->base();
  ConfigureBaseWithPatches();
  const fs::path copy = host() / "MirelBase-backup.mdb";
  const auto restore = [&] { fs::rename(copy, base); };
  const std::string moved = "MirelBase database, file " + base.string() +
                            ": it was moved or deleted while it was open; its patches are tried again at the next start";
  enum class When { BetweenTwoPatches, InTheMiddle, WhileTheCommitWrites };
  const std::pair<When, std::vector<std::string>> cases[] = {
      {When::BetweenTwoPatches, {"Patch a.mdb applied to MirelBase database.", moved}},
      {When::InTheMiddle, {moved}},
      {When::WhileTheCommitWrites,
       {"Patch a.mdb was applied to the file MirelBase database had before it was moved or deleted, not to the file now at " +
        base.string() + "; it is tried again on that one at the next start."}},
  };
  for (const auto& [when, told] : cases) {
    SCOPED_TRACE(static_cast<int>(when));
    CreateBase("WAL");
    fs::copy_file(base, copy);
    std::vector<std::string> aboutTheBase;
    {
      const ScopedReportSink sink([&](const MrvString& text) {
        const std::string line = text.ToUtf8();
        if (line.find("MirelBase") != std::string::npos) aboutTheBase.push_back(line);
        if (when == When::BetweenTwoPatches && line == "Patch a.mdb applied to MirelBase database.") restore();
      });
      std::optional<RenameAt> rename;
      if (when == When::InTheMiddle) rename.emplace(RenameAt::Moment::FirstChange, base, restore);
      if (when == When::WhileTheCommitWrites) rename.emplace(RenameAt::Moment::Commit, base, restore);
      Run();
    }
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(NothingBeside(base), "");
    EXPECT_EQ(Query(base, "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"), "9");
    EXPECT_EQ(Query(base, "SELECT count(*) FROM Notes"), "0");
    EXPECT_EQ(Query(base, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(aboutTheBase, told);
  }
}

TEST_F(SmallInstallation, AFailureInTheMiddleOfAPatchLeavesTheDatabaseAsItWasAndRetriesLater) {
  // Re-creates Parts (dropping it), then fails on a duplicate key in the middle of the copy.
  AddPatch("a.mdb", 10, "(1,'MirelRules','New','Parts',0,1,0),(2,'MirelRules','Bad','Bad',0,0,1)",
           "CREATE TABLE New ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO New VALUES (5,'five');"
           "CREATE TABLE Bad ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO Bad VALUES (1,'a'),(1,'b'),(2,'c');");
  const std::string before = State();
  testing::CapturedReports reports;
  Run();
  EXPECT_EQ(State(), before);
  EXPECT_EQ(Query(target(), "SELECT count(*) FROM sqlite_master WHERE name IN ('Bad','New')"), "0");
  EXPECT_TRUE(reports.Contains("Patch a.mdb was not applied to MirelRules database; it is tried again at the next start."));

  CreateDatabase(host() / "DatabaseUpdate" / "a.mdb", "DELETE FROM Bad WHERE Name = 'b';");
  Run();
  EXPECT_EQ(State(), "5|five/10");
}

TEST_F(SmallInstallation, AnEmptyDataPathNamesNoFilesOfTheWorkingFolder) {
  WriteFile(dir_ / "registry" / "HKLM64.reg",
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment]\n"
            "\"DataPath\"=\"\"\n");
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten');");
  const fs::path before = fs::current_path();
  fs::current_path(host());  // the working folder holds DatabaseUpdate\a.mdb
  const platform::registry::Registry registry(dir_.path() / "registry");
  DatabaseConfiguration configuration(registry, Flavour::X64());
  EXPECT_EQ(configuration.GetConnectionString(u"MirelCurrentProject").ToUtf8(), "");
  testing::CapturedReports reports;
  Run();
  fs::current_path(before);
  EXPECT_EQ(State(), "1|one\n2|two/9");
  EXPECT_FALSE(reports.Contains("Patch a.mdb applied to MirelRules database."));
}

// A DataPath longer than the registry read takes is set all the same: the line says it is too
// long, not that it is missing.
TEST_F(SmallInstallation, ADataPathTooLongToReadIsToldAsSuch) {
  WriteFile(dir_ / "registry" / "HKLM64.reg",
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment]\n"
            "\"DataPath\"=\"" + std::string(100000, 'x') + "\"\n");
  testing::CapturedReports reports;
  Run();
  EXPECT_TRUE(reports.Contains("MirelRules database: no connection string, as the host's DataPath is longer than the 2047 characters "
                               "the launcher can read"))
      << ::testing::PrintToString(reports.Lines());
}

// A DataPath holding a line feed and a carriage return (set by a script gone wrong): the lines
// that name files below it show those characters by their code and stay one line each.
TEST_F(SmallInstallation, ControlCharactersOfTheDataPathAreShownByTheirCode) {
  platform::registry::Registry registry(dir_ / "registry");
  ASSERT_EQ(registry.setValue(platform::registry::Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment", "DataPath",
                              platform::registry::Value::string(host().string() + "\nx\r")),
            platform::registry::Status::Ok);
  testing::CapturedReports reports;
  Run();
  const std::string shown = host().string() + "<U+000A>x<U+000D>";
  bool named = false;
  for (const std::string& line : reports.Lines()) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    named = named || line.find(shown) != std::string::npos;
  }
  EXPECT_TRUE(named) << ::testing::PrintToString(reports.Lines());
}

// A folder named like a patch file is no patch: it is named and skipped, and the patches
// beside it are applied.
TEST_F(SmallInstallation, AFolderNamedLikeAPatchIsNamedAndSkipped) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten');");
  fs::create_directories(host() / "DatabaseUpdate" / "b.MDB");
  fs::create_directories(host() / "DatabaseUpdate" / "Projects" / "p.mdb");
  testing::CapturedReports reports;
  Run();
  EXPECT_EQ(State(), "1|one\n2|ten/10");
  for (const char* folder : {"b.MDB", "p.mdb"})
    EXPECT_TRUE(reports.Contains(std::string("Patch file ") + folder + " is a folder, not a database; it is skipped."))
        << folder << ": " << ::testing::PrintToString(reports.Lines());
}

// While it lives, a database another program holds is waited for 1 s instead of 5 s.
class ShortLockWait {
 public:
  static constexpr std::chrono::milliseconds kWait{1000};
  ShortLockWait() { platform::odbc::DriverSqlite::setLockWait(kWait); }
  ~ShortLockWait() { platform::odbc::DriverSqlite::setLockWait(saved_); }
  ShortLockWait(const ShortLockWait&) = delete;
  ShortLockWait& operator=(const ShortLockWait&) = delete;

 private:
  const std::chrono::milliseconds saved_ = platform::odbc::DriverSqlite::lockWait();
};

// A run that waits for another program once, with room for its own work; a second wait is not.
constexpr auto kOneWait = ShortLockWait::kWait * 8 / 5;

// Another program holds a product database's lock from before the run to its end: the database is
// waited for once (the driver waits as it sets the connection up, and nothing waits again), named in
// one line, and not taken for one of version 0.
TEST_F(SmallInstallation, ADatabaseLockedByAnotherProgramIsSkippedNotTakenForVersionZero) {
  AddPatch("a.mdb", 8, "(1,'MirelRules','P8','Parts',1,0,0)",
           "CREATE TABLE P8 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P8 VALUES (1,'old');");
  const std::string before = State();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(target().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  testing::CapturedReports reports;
  const ShortLockWait wait;
  const auto start = std::chrono::steady_clock::now();
  Run();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kOneWait);
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(State(), before);
  std::vector<std::string> aboutTheTarget;
  for (const std::string& line : reports.Lines())
    if (line.find("MirelRules") != std::string::npos || line.find("Target table") != std::string::npos)
      aboutTheTarget.push_back(line);
  ASSERT_EQ(aboutTheTarget.size(), 1u) << aboutTheTarget.back();
  EXPECT_EQ(aboutTheTarget[0], "The version of MirelRules database cannot be read (it is in use by another program); it is not updated in this run.");
}

// What the launcher says of a database another program holds, after its file.
constexpr const char* kHeld =
    ": it is in use by another program; its patches are tried again at the next start (close that program before then)";

// Another program holds the write lock of a product database for the whole run: the first write
// waits the driver's timeout and is refused (a file an earlier version left in the write-ahead log
// cannot even leave it, which SQLite says at once); the database is then named in one line, in the
// words the suite's programs use, and nothing more is tried on it (no further patch), each of
// which would wait as long again. The other work of the run goes on.
TEST_F(SmallInstallation, ADatabaseHeldByAnotherProgramIsWaitedForOnceAndToldOnce) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Fresh',0,0,1),(2,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  AddPatch("b.mdb", 11, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (4,'four');");
  AddProjectPatch(testing::kUpdateTableSql);
  for (const char* mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    CreateDatabase(target(), std::string("PRAGMA journal_mode=") + mode);
    const std::string before = State();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(target().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    testing::CapturedReports reports;
    const ShortLockWait wait;
    const auto start = std::chrono::steady_clock::now();
    Run();
    const auto waited = std::chrono::steady_clock::now() - start;
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Query(target(), "PRAGMA journal_mode"), mode == std::string("WAL") ? "wal" : "delete");
    // The other sixteen databases are not configured here, and the keys of a table still to be
    // made are not found, held or not.
    std::vector<std::string> aboutTheTarget;
    for (const std::string& line : reports.Lines())
      if ((line.find("MirelRules") != std::string::npos || line.find(" database") == std::string::npos) &&
          line.rfind("Unable to read PrimaryKey", 0) != 0)
        aboutTheTarget.push_back(line);
    EXPECT_EQ(aboutTheTarget, (std::vector<std::string>{"MirelRules database, file " + target().string() + kHeld}));
    // One wait; each further write would wait as long again.
    EXPECT_LT(waited, kOneWait);
  }
}

// Another program reads MirelBase (a read transaction left open) through the commit of its first
// patch, which is refused after one wait (the driver tries a refused commit again, and that try
// waits no more). The refused commit's transaction is rolled back
// at once, before anything else: when the reader ends right after the refusal, nothing of the patch
// is carried into the file by a later commit, and while it reads on, nothing waits again. One line
// says so, and what the file holds agrees with the lines; the next run applies the patches in order.
TEST_F(SmallInstallation, ACommitRefusedForAnotherProgramsReadIsRolledBackAndToldInOneLine) {
  const fs::path base = this->base();
  ConfigureBaseWithPatches();
  for (const bool readerEndsAtTheRefusal : {true, false}) {
    SCOPED_TRACE(readerEndsAtTheRefusal ? "the reader ends at the refusal" : "the reader reads on");
    CreateBase("DELETE");
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(base.c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Notes;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::string> aboutTheBase;
    int writableWhenTold = -1;  // whether another program could begin a write when the base was first named
    const ShortLockWait wait;
    const auto start = std::chrono::steady_clock::now();
    {
      const ScopedReportSink sink([&](const MrvString& text) {
        const std::string line = text.ToUtf8();
        if (line.find("MirelBase") == std::string::npos) return;
        aboutTheBase.push_back(line);
        if (writableWhenTold >= 0) return;
        sqlite3* writer = nullptr;
        sqlite3_open(base.c_str(), &writer);
        writableWhenTold = sqlite3_exec(writer, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(writer);
        if (readerEndsAtTheRefusal) sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
      });
      Run();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(aboutTheBase, (std::vector<std::string>{"MirelBase database, file " + base.string() + kHeld}));
    EXPECT_EQ(writableWhenTold, 1);
    EXPECT_EQ(Query(base, "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"), "9");
    EXPECT_EQ(Query(base, "SELECT count(*) FROM Notes"), "0");
    EXPECT_EQ(Query(base, "SELECT count(*) FROM sqlite_master WHERE name = 'VlkProjectsVersion'"), "0");
    EXPECT_EQ(NothingBeside(base), "");
    // The refused commit waits once: the driver tries it again, and that try waits no more. The
    // switch back to autocommit would have waited as long again, and the project patch's commit.
    EXPECT_LT(waited, kOneWait);

    testing::CapturedReports reports;
    Run();
    std::vector<std::string> applied;
    for (const std::string& line : reports.Lines())
      if (line.find("MirelBase") != std::string::npos) applied.push_back(line);
    EXPECT_EQ(applied, (std::vector<std::string>{"Patch a.mdb applied to MirelBase database.",
                                                 "Patch b.mdb applied to MirelBase database.",
                                                 "Patch p.mdb applied to MirelBase database."}));
    EXPECT_EQ(Query(base, "SELECT ID FROM Notes ORDER BY ID"), "10\n11");
  }
}

// Another program keeps a product database open in the write-ahead log, as an earlier version
// left it: the launcher cannot take it back to the rollback journal, and writes nothing, into the
// file or into its log. One line names it and says to close that program.
TEST_F(SmallInstallation, ADatabaseAnotherProgramKeepsInTheWriteAheadLogIsLeftAsItWasAndToldToCloseIt) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  AddProjectPatch(testing::kUpdateTableSql);
  CreateDatabase(target(), "PRAGMA journal_mode=WAL");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(target().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM Parts;", nullptr, nullptr, nullptr), SQLITE_OK);
  const fs::path log = fs::path(target()).concat("-wal");
  const std::string fileBefore = FileBytes(target()), logBefore = FileBytes(log);
  ASSERT_TRUE(fs::exists(log));
  testing::CapturedReports reports;
  Run();
  EXPECT_EQ(FileBytes(log), logBefore);
  EXPECT_EQ(FileBytes(target()), fileBefore);
  sqlite3_close(other);
  std::vector<std::string> aboutTheTarget;
  for (const std::string& line : reports.Lines())
    if (line.find("MirelRules") != std::string::npos) aboutTheTarget.push_back(line);
  EXPECT_EQ(aboutTheTarget, (std::vector<std::string>{"MirelRules database, file " + target().string() + kHeld}));
  EXPECT_EQ(Query(target(), "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"), "9");
}

// A patch's commit ends with the deletion of its journal, and the folder is synced after it: a
// power cut right after the commit cannot bring the journal back for the next open to play.
TEST_F(SmallInstallation, APatchsCommitSyncsTheFolderAfterDeletingItsJournal) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  const JournalDeletions deletions;
  Run();
  EXPECT_EQ(State(), "1|one\n2|two\n3|three/10");
  EXPECT_FALSE(deletions.FolderSynced().empty());
  EXPECT_EQ(std::count(deletions.FolderSynced().begin(), deletions.FolderSynced().end(), false), 0);
}

// A commit ends with the deletion of its journal and a sync of the folder. When only that sync fails
// (the disk reports EIO, or ENOSPC where the file system reports it there), the patch is in the
// file: one line tells it applied, with the disk's error, and the database takes no further patch
// in this run, version or project, which would build on a change a power cut may still undo. The
// next run goes on from there.
TEST_F(SmallInstallation, APatchWhoseFolderSyncFailsIsToldAppliedAndTheDatabaseTakesNoFurtherPatch) {
  ConfigureBaseWithPatches();
  for (const int error : {EIO, ENOSPC}) {
    SCOPED_TRACE(error);
    CreateBase("DELETE");
    const auto aboutTheBase = [](const testing::CapturedReports& reports) {
      std::vector<std::string> lines;
      for (const std::string& line : reports.Lines())
        if (line.find("MirelBase") != std::string::npos) lines.push_back(line);
      return lines;
    };
    {
      JournalDeletions deletions;
      deletions.FailFolderSyncAfter(fs::path(base()).concat("-journal"), error);
      testing::CapturedReports reports;
      Run();
      EXPECT_EQ(aboutTheBase(reports),
                std::vector<std::string>{"Patch a.mdb applied to MirelBase database, but the disk reported an error"
                                         " while making it durable; the database takes no further patch in this run."});
    }
    EXPECT_EQ(Query(base(), "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"), "10");
    EXPECT_EQ(Query(base(), "SELECT ID FROM Notes ORDER BY ID"), "10");
    EXPECT_EQ(Query(base(), "SELECT count(*) FROM sqlite_master WHERE name = 'VlkProjectsVersion'"), "0");
    EXPECT_EQ(NothingBeside(base()), "");

    testing::CapturedReports reports;
    Run();
    EXPECT_EQ(aboutTheBase(reports), (std::vector<std::string>{"Patch b.mdb applied to MirelBase database.",
                                                               "Patch p.mdb applied to MirelBase database."}));
    EXPECT_EQ(Query(base(), "SELECT ID FROM Notes ORDER BY ID"), "10\n11");
  }
}

// Another file renamed over a product database while the launcher has it open: the driver would
// write into the file it opened, which nobody sees again. The first transaction is refused; the
// database is named in one line with why and what becomes of its patches, and neither a later
// patch nor the project pass tries it again.
TEST_F(SmallInstallation, ADatabaseReplacedDuringTheRunIsToldOnceAndLeftAlone) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  AddPatch("b.mdb", 11, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (4,'four');");
  AddProjectPatch(testing::kUpdateTableSql);
  const fs::path restored = host() / "restored.mdb";
  fs::copy_file(target(), restored);
  const std::string before = State();
  testing::CapturedReports reports;
  Run([&] { fs::rename(restored, target()); });
  EXPECT_EQ(State(), before);
  std::vector<std::string> aboutTheTarget;
  for (const std::string& line : reports.Lines())
    if (line.find("MirelRules") != std::string::npos) aboutTheTarget.push_back(line);
  EXPECT_EQ(aboutTheTarget, (std::vector<std::string>{"MirelRules database, file " + target().string() +
                                                      ": it was moved or deleted while it was open; its patches are tried again at the next start"}));
}

// A named pipe, or a link to one, as a patch file, a product database or the database
// configuration would hold the launcher until something writes into it: each is refused at once
// and named with why; the rest of the run goes on.
TEST_F(SmallInstallation, ANamedPipeAsAPatchADatabaseOrTheConfigurationIsRefusedAtOnce) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten');");
  const testing_support::NamedPipe pipe(host() / "DatabaseUpdate" / "b.mdb");
  fs::rename(pipe.link(), host() / "DatabaseUpdate" / "c.mdb");  // the link, under a patch's name
  testing::CapturedReports reports;
  EXPECT_TRUE(pipe.returnsAtOnce([&] { Run(); }));
  EXPECT_EQ(State(), "1|one\n2|ten/10");
  for (const char* file : {"b.mdb", "c.mdb"})
    EXPECT_TRUE(reports.Contains(std::string("Patch file ") + file + " cannot be read (it is a named pipe, not a regular file); it is skipped."))
        << file << ": " << ::testing::PrintToString(reports.Lines());

  fs::remove(target());
  fs::create_symlink(pipe.path(), target());
  testing::CapturedReports again;
  EXPECT_TRUE(pipe.returnsAtOnce([&] { Run(); }));
  EXPECT_TRUE(again.Contains("MirelRules database, file " + target().string() + ": it is a named pipe, not a regular file"))
      << ::testing::PrintToString(again.Lines());

  fs::remove(host() / "Configuration" / "DatabaseConfiguration.xml");
  const testing_support::NamedPipe configuration(host() / "Configuration" / "DatabaseConfiguration.xml");
  testing::CapturedReports third;
  EXPECT_TRUE(configuration.returnsAtOnce([&] { Run(); }));
  EXPECT_TRUE(third.Contains("MirelRules database: no connection string, as " + configuration.path().string() +
                             " cannot be read: it is a named pipe, not a regular file"))
      << ::testing::PrintToString(third.Lines());
}

// A named pipe beside a patch file or a product database under the name of its journal (or of
// its write-ahead log, or of their shared memory) would hold the launcher as the pipe itself
// would: each is refused at once, naming the pipe; the rest of the run goes on.
TEST_F(SmallInstallation, ANamedPipeBesideAPatchOrADatabaseIsRefusedAtOnce) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten');");
  AddPatch("b.mdb", 11, "(1,'MirelRules','P11','Parts',0,0,0)",
           "CREATE TABLE P11 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P11 VALUES (2,'eleven');");
  for (const std::string suffix : {"-journal", "-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    {
      const testing_support::NamedPipe pipe(host() / "DatabaseUpdate" / ("b.mdb" + suffix));
      testing::CapturedReports reports;
      EXPECT_TRUE(pipe.returnsAtOnce([&] { Run(); }));
      EXPECT_EQ(State(), "1|one\n2|ten/10");
      EXPECT_TRUE(reports.Contains("Patch file b.mdb cannot be read (b.mdb" + suffix + " beside it is a named pipe, not a regular file); it is skipped."))
          << ::testing::PrintToString(reports.Lines());
    }
    const testing_support::NamedPipe pipe(fs::path(target()).concat(suffix));
    testing::CapturedReports reports;
    EXPECT_TRUE(pipe.returnsAtOnce([&] { Run(); }));
    EXPECT_TRUE(reports.Contains("MirelRules database, file " + target().string() + ": MirelRules.mdb" + suffix +
                                 " beside it is a named pipe, not a regular file"))
        << ::testing::PrintToString(reports.Lines());
    EXPECT_FALSE(reports.Contains("Patch b.mdb applied to MirelRules database."));
  }
}

// An empty product database (a truncated copy, a failed restore) would be opened as a new one and
// patched: it is refused as empty, nothing is written into it and no patch is said applied to it.
// An empty patch file is skipped as such.
TEST_F(SmallInstallation, AnEmptyDatabaseOrPatchIsRefusedAndLeftEmpty) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten');");
  std::ofstream(host() / "DatabaseUpdate" / "b.mdb");
  std::ofstream(target(), std::ios::trunc);
  testing::CapturedReports reports;
  Run();
  EXPECT_TRUE(reports.Contains("MirelRules database, file " + target().string() + ": it is empty"))
      << ::testing::PrintToString(reports.Lines());
  EXPECT_TRUE(reports.Contains("Patch file b.mdb cannot be read (it is empty); it is skipped."))
      << ::testing::PrintToString(reports.Lines());
  for (const std::string& line : reports.Lines()) EXPECT_EQ(line.find("applied"), std::string::npos) << line;
  for (const fs::path& file : {target(), host() / "DatabaseUpdate" / "b.mdb"}) {
    EXPECT_EQ(fs::file_size(file), 0u) << file;
    for (const char* beside : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(fs::path(file).concat(beside))) << file << beside;
  }
}

// A data folder that is gone, or whose name holds a line feed and a carriage return (set by a
// script gone wrong): each database that cannot be reached is named in one line of its own, with
// its file and why, and no line more says that a connection failed.
TEST_F(SmallInstallation, AFailedConnectionNamesTheDatabaseItsFileAndWhyInOneLine) {
  for (const std::string& dataPath : {(dir_ / "gone").string(), host().string() + "\nx\r"}) {
    SCOPED_TRACE(dataPath);
    platform::registry::Registry registry(dir_ / "registry");
    ASSERT_EQ(registry.setValue(platform::registry::Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment",
                                "DataPath", platform::registry::Value::string(dataPath)),
              platform::registry::Status::Ok);
    testing::CapturedReports reports;
    Run();
    const std::vector<std::string>& lines = reports.Lines();
    ASSERT_EQ(lines.size(), DatabaseNameTable().size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].rfind(MrvString(DatabaseNameTable()[i]).ToUtf8() + " database", 0), 0u) << lines[i];
    const std::string shown = ShownInReport(MrvString::FromUtf8(dataPath)).ToUtf8();
    EXPECT_EQ(lines[0], "MirelRules database: no connection string, as " + shown +
                            "/Configuration/DatabaseConfiguration.xml cannot be read: file not found");
    EXPECT_EQ(lines[4], "MirelProfiles2010 database: no value MirelProfiles2010 under Software\\Valmora\\DatabaseConnections");
    EXPECT_EQ(lines[9], "MirelCurrentProject database, file " + shown + "/Kernel/Data/model.mdb: file not found");
  }
}

// A database the driver cannot connect to for a reason of its own (here no driver of that name)
// is named with the driver's reason.
TEST_F(SmallInstallation, AConnectionTheDriverRefusesIsNamedWithTheDriversReason) {
  WriteFile(host() / "Configuration" / "DatabaseConfiguration.xml",
            "<KelvianSteel>\n  <DataSource Platform=\"x64\" Name=\"MirelRules\" Value=\"DRIVER={No Such Driver};UID=;PWD=\" />\n"
            "</KelvianSteel>\n");
  testing::CapturedReports reports;
  Run();
  std::vector<std::string> aboutTheTarget;
  for (const std::string& line : reports.Lines())
    if (line.find("MirelRules") != std::string::npos) aboutTheTarget.push_back(line);
  ASSERT_EQ(aboutTheTarget.size(), 1u) << ::testing::PrintToString(reports.Lines());
  EXPECT_EQ(aboutTheTarget[0].rfind("MirelRules database: ", 0), 0u) << aboutTheTarget[0];
  EXPECT_NE(aboutTheTarget[0].find("No Such Driver"), std::string::npos) << aboutTheTarget[0];
}

// Files may not grow past a size while it lives, as on a full disk (the signal is ignored, so
// writes fail with EFBIG, which SQLite reports as a failed write).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// A patch whose rows fill the disk in the middle (the database spills them from its cache) or
// only when the transaction commits: the first error is named once, and nothing of it stays.
TEST_F(SmallInstallation, AFullDiskStopsThePatchAtOnceNamesTheErrorOnceAndKeepsNothing) {
  for (const int rows : {20000, 1500}) {
    SCOPED_TRACE(rows);
    AddPatch("a.mdb", 10, "(1,'MirelRules','Many','Parts',0,0,0)",
             "CREATE TABLE Many ([ID] INTEGER, [Name] VARCHAR(250));"
             "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ")"
             " INSERT INTO Many SELECT i, printf('%0200d', i) FROM n;");
    const std::string before = State();
    testing::CapturedReports reports;
    {
      const FileSizeLimit full(fs::file_size(target()) + 64 * 1024);
      Run();
    }
    fs::remove(host() / "DatabaseUpdate" / "a.mdb");
    EXPECT_EQ(Query(target(), "SELECT count(*) FROM Parts"), "2");
    EXPECT_EQ(State(), before);
    std::vector<std::string> failures;
    const std::vector<std::string>& lines = reports.Lines();
    const auto aboutAnotherDatabase = [](const std::string& line) {  // the other 16 are not configured here
      for (const char16_t* name : DatabaseNameTable())
        if (MrvString(name).ToUtf8() != "MirelRules" && line.rfind(MrvString(name).ToUtf8() + " database", 0) == 0) return true;
      return false;
    };
    for (const std::string& line : lines)
      if (line.rfind("Patch", 0) != 0 && !aboutAnotherDatabase(line)) failures.push_back(line.substr(0, 200));
    ASSERT_FALSE(failures.empty());
    EXPECT_LE(failures.size(), 2u) << failures.size() << " lines, the last: " << failures.back();
    // Past a file-size limit, as here, a write fails: named as such, not as a failing disk.
    EXPECT_EQ(failures.back(),
              "Unable to commit in MirelRules database: it has reached the largest size a file may have here"
              " (the file-size limit)");
    EXPECT_TRUE(reports.Contains("Patch a.mdb was not applied to MirelRules database; it is tried again at the next start."));
  }
}

// The file system turned read-only while a patch is written: the failed write is named with that
// cause (not the driver's "disk I/O error"), and nothing of the patch stays.
TEST_F(SmallInstallation, AFileSystemTurnedReadOnlyDuringAPatchIsNamed) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (3,'three');");
  const std::string before = State();
  testing::CapturedReports reports;
  {
    const platform::odbc::FailingWrites readOnly(EROFS);
    Run();
  }
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(reports.Contains("its file system has become read-only")) << ::testing::PrintToString(reports.Lines());
  for (const std::string& line : reports.Lines()) EXPECT_EQ(line.find("disk I/O error"), std::string::npos) << line;
  EXPECT_TRUE(
      reports.Contains("Patch a.mdb was not applied to MirelRules database; it is tried again at the next start."));
}

// A patch that fails after its rows spilled out of memory (into the journal, or the write-ahead log
// an earlier version left the file in): nothing of it lies beside the database when the next one
// is patched, so that on a full disk its space is free again for them.
TEST_F(SmallInstallation, AFailedPatchLeavesNothingBesideTheDatabaseBeforeTheNextOne) {
  const fs::path base = host() / "MirelBase.mdb";
  ConfigureRulesAndBase();
  CreateDatabase(base, testing::VersionTableSql(9, 0, 0, 1) + testing::MetadataTablesSql() + "CREATE TABLE Notes ([ID] INTEGER);");
  CreateDatabase(target(), "PRAGMA journal_mode=WAL;"
                           "CREATE TRIGGER Stop BEFORE INSERT ON Parts WHEN NEW.ID = 20000 BEGIN SELECT RAISE(ABORT, 'stopped'); END;");
  AddPatch("a.mdb", 10, "(1,'MirelRules','Many','Parts',0,0,0),(2,'MirelBase','N','Notes',0,1,0)",
           "CREATE TABLE Many ([ID] INTEGER, [Name] VARCHAR(250));"
           "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
           " INSERT INTO Many SELECT i, printf('%0200d', i) FROM n;"
           "CREATE TABLE N ([ID] INTEGER); INSERT INTO N VALUES (1);");
  std::optional<std::string> besideWhenTheNextWasPatched;
  const ScopedReportSink sink([&](const MrvString& text) {
    if (text.ToUtf8() == "Patch a.mdb applied to MirelBase database.") besideWhenTheNextWasPatched = NothingBeside(target());
  });
  Run();
  ASSERT_TRUE(besideWhenTheNextWasPatched) << "MirelBase was not patched";
  EXPECT_EQ(*besideWhenTheNextWasPatched, "");
  EXPECT_EQ(Query(target(), "SELECT count(*) FROM Parts"), "2");
}

// A commit the full disk refuses ends its transaction in SQLite, which the driver does not see:
// the next transaction on the connection is still one, holding its change until it ends and
// leaving nothing of it when it is rolled back.
TEST_F(SmallInstallation, AfterACommitTheDiskRefusedTheNextTransactionIsStillOne) {
  const testing::CapturedReports quiet;
  MrvDatabase database(testing::HostConnection(target()), u"MirelRules", 9);
  const MrvString bigRows(u"WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
                          u" INSERT INTO Parts SELECT i, printf('%0200d', i) FROM n");
  ASSERT_TRUE(database.BeginTransaction());
  ASSERT_TRUE(database.ExecuteSql(bigRows));
  {
    const FileSizeLimit full(fs::file_size(target()) + 64 * 1024);
    ASSERT_EQ(database.EndTransaction(true), TransactionEnd::NotCommitted);
  }
  ASSERT_TRUE(database.BeginTransaction());
  ASSERT_TRUE(database.ExecuteSql(u"INSERT INTO Parts VALUES (7, 'seven')"));
  EXPECT_EQ(Query(target(), "SELECT count(*) FROM Parts"), "2");  // not yet committed
  EXPECT_EQ(database.EndTransaction(false), TransactionEnd::NotCommitted);
  EXPECT_EQ(Query(target(), "SELECT count(*) FROM Parts"), "2");
}

// After the disk is full, every failed statement still names the driver's reason: here the
// version patch's table creation, then the project patch's version table.
TEST_F(SmallInstallation, OnAFullDiskEveryFailedStatementGivesTheDriversReason) {
  AddPatch("a.mdb", 10, "(1,'MirelRules','P10','Fresh',0,0,1)", "CREATE TABLE P10 ([ID] INTEGER); INSERT INTO P10 VALUES (1);");
  AddProjectPatch("");
  const std::string before = State();
  testing::CapturedReports reports;
  {
    const testing::FullDisk full(target());
    Run();
  }
  EXPECT_EQ(State(), before);
  const std::vector<std::string>& lines = reports.Lines();
  std::vector<std::string> failed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "Error executeSQL in MirelRules database.") continue;
    ASSERT_LT(i + 2, lines.size());
    failed.push_back(lines[i + 1].substr(0, 12));
    EXPECT_NE(lines[i + 2].find("database or disk is full"), std::string::npos) << lines[i + 1] << "\n" << lines[i + 2];
  }
  EXPECT_EQ(failed, (std::vector<std::string>{"CREATE TABLE", "CREATE TABLE"}));
}

// A file of the patch folder that is not a database, or a damaged one, is named as a patch
// file and skipped, without the driver's codes; the other patches are applied.
TEST_F(SmallInstallation, APatchFileThatCannotBeReadIsNamedAndSkipped) {
  AddPatch("b.mdb", 10, "(1,'MirelRules','P10','Parts',0,0,0)",
           "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20)); INSERT INTO P10 VALUES (2,'ten');");
  const fs::path bad = host() / "DatabaseUpdate" / "a.mdb";
  const struct {
    const char* what;
    std::function<void()> make;
    std::string report;
  } cases[] = {
      {"text", [&] { WriteFile(bad, std::string(300, 'x') + "\nnotes of a user\n"); },
       "Patch file a.mdb is not a database; it is skipped."},
      {"binary", [&] { WriteFile(bad, std::string("\x7f" "ELF\x02\x01\x01\0", 8) + std::string(4096, '\x90')); },
       "Patch file a.mdb is not a database; it is skipped."},
      {"damaged",
       [&] {
         fs::remove(bad);
         AddPatch("a.mdb", 11, "(1,'MirelRules','P10','Parts',0,0,0)", "CREATE TABLE P10 ([ID] INTEGER, [Name] VARCHAR(20));");
         std::fstream file(bad, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(100);
         file << std::string(100, '\xff');  // the schema page, behind the file header
       },
       "Patch file a.mdb cannot be read (database disk image is malformed); it is skipped."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CreateDatabase(target(), testing::VersionTableSql(9, 0, 0, 1) + "DELETE FROM Parts WHERE ID > 2;");
    c.make();
    testing::CapturedReports reports;
    Run();
    EXPECT_EQ(State(), "1|one\n2|ten/10");
    std::vector<std::string> aboutA;
    for (const std::string& line : reports.Lines())
      if (line.find("a.mdb") != std::string::npos) aboutA.push_back(line);
    EXPECT_EQ(aboutA, std::vector<std::string>{c.report});
  }
}

// Each database file's tables and rows, as plain SQLite sees them.
std::string Contents(const fs::path& file) {
  std::string out;
  const std::string tables = Query(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  std::istringstream names(tables);
  for (std::string name; std::getline(names, name);)
    out += name + ":" + Query(file, "SELECT * FROM \"" + name + "\" ORDER BY 1, 2") + "\n";
  return out;
}

TEST(SampleInstallation, BringsEveryProductDatabaseToThePatchVersionAndASecondRunChangesNothing) {
  testing_support::SampleInstallation sample;
  const platform::registry::Registry registry = platform::registry::Registry::fromEnvironment();
  std::vector<fs::path> products;
  for (const char16_t* name : DatabaseNameTable())
    products.push_back(MrvString(name) == MrvString(u"MirelCurrentProject")
                           ? sample.hostRoot() / "Kernel" / "Data" / "model.mdb"
                           : sample.hostRoot() / "Tavrina" / "Data" / (MrvString(name).ToUtf8() + ".mdb"));

  testing::CapturedReports reports;
  bool outdatedCheck = true;
  DatabaseUpdater(registry, Flavour::X64(), outdatedCheck).Run();
  for (const fs::path& file : products) {
    EXPECT_EQ(Query(file, "SELECT Value FROM VlkVersion WHERE Attribute IN ('MajorNumber','MinorNumber','CommSPNumber','BuildNumber')"
                          " ORDER BY Attribute"),
              "210\n2\n10\n0")
        << file;
    EXPECT_NE(Query(file, "SELECT count(*) FROM VlkProjectsVersion"), "0") << file;
  }
  for (const std::string& line : reports.Lines()) EXPECT_EQ(line.find("not applied"), std::string::npos) << line;
  const fs::path data = sample.hostRoot() / "Tavrina" / "Data";
  EXPECT_EQ(Query(data / "MirelBase.mdb", "SELECT Code, Name, Thickness = 0.0854321987654321, Approved FROM BoltCoatings ORDER BY Code"),
            "DAC|Zinc flake (Dacromet)|0|2010-05-17 09:45:00.000\nHDG|Hot-dip galvanised|1|2010-05-17 09:45:00.000\n"
            "ZN|Zinc electroplated (Fe/Zn 12)|0|2010-06-01 16:20:30.000");
  EXPECT_EQ(Query(data / "MirelSettings.mdb", "SELECT group_concat(name) FROM pragma_table_info('DrawingScales')"),
            "ID,Scale,Factor,Preferred");
  EXPECT_EQ(Query(data / "MirelDetails.mdb", "SELECT Code FROM WeldSymbols ORDER BY Code"), "K\nX\na3\na4\na5");
  EXPECT_EQ(Query(data / "MirelAddition.mdb", "SELECT Note FROM Grades_EN10025 WHERE Grade = 'S355' UNION ALL "
                                              "SELECT Note FROM Grades_EN10210 WHERE Grade = 'S355'"),
            "Structural steel, weldable fine grain\nStructural steel, weldable fine grain");
  EXPECT_EQ(Query(data / "MirelRules.mdb", "SELECT * FROM RuleCategories ORDER BY ID"), "1|Опорные плиты\n2|Splices");
  EXPECT_EQ(Query(data / "MirelProfiles2010.mdb", "SELECT * FROM ProfileSeries WHERE ID = 3"), "3|UPE|Швеллер UPE|EN 10365");
  EXPECT_EQ(Query(data / "MirelKernelEnvironment.mdb", "SELECT Note FROM UpdateNotes WHERE ID = 2"),
            "Пакет обновления 2: новые символы сварки и масштабы чертежей");
  EXPECT_EQ(Query(sample.hostRoot() / "Kernel" / "Data" / "model.mdb", "SELECT * FROM ProjectSettings ORDER BY Name"),
            "Standard|EN 1993-1-8\nTolerance|0.5\nUnits|mm");
  EXPECT_EQ(Query(data / "TesmoMapping2010.mdb", "SELECT Value FROM VlkProjectsVersion"), "3");

  std::vector<std::string> after;
  for (const fs::path& file : products) after.push_back(Contents(file));
  bool secondCheck = true;
  DatabaseUpdater(registry, Flavour::X64(), secondCheck).Run();
  for (std::size_t i = 0; i < products.size(); ++i) EXPECT_EQ(Contents(products[i]), after[i]) << products[i];
}

// Out of files, each step of the update fails with a cause of its own (a registry value not found,
// no connection string, the driver's "unable to open database file", a constraint a failed read
// let through): the limit is told once, as the cause, and nothing else but the patches applied
// before it. A run with files enough then brings every database up to date.
TEST(SampleInstallation, AtTheLimitOfOpenFilesTheLimitIsToldOnceAsTheCause) {
  if (testing_files::kSanitizersNeedDescriptors) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  testing_support::SampleInstallation sample;
  const platform::registry::Registry registry = platform::registry::Registry::fromEnvironment();
  const auto run = [&] {
    bool outdatedCheck = true;
    DatabaseUpdater(registry, Flavour::X64(), outdatedCheck).Run();
  };
  int stopped = 0;
  for (int spare = 0; spare <= 24; ++spare) {
    SCOPED_TRACE(spare);
    testing::CapturedReports reports;
    {
      const pelvar::testing_files::FewFilesLeft few(spare);
      run();
    }
    int limits = 0;
    for (const std::string& line : reports.Lines()) {
      if (line.rfind("The database update stops: the launcher may open no more files (its limit of open files is ",
                     0) == 0)
        ++limits;
      else
        EXPECT_TRUE(line.rfind("Patch ", 0) == 0 && line.find(" applied to ") != std::string::npos &&
                    line.ends_with(" database."))
            << line;
    }
    EXPECT_LE(limits, 1);
    stopped += limits;
  }
  EXPECT_GT(stopped, 0);

  testing::CapturedReports reports;
  run();
  for (const std::string& line : reports.Lines()) EXPECT_NE(line.find(" applied to "), std::string::npos) << line;
  for (const char* file : {"Tavrina/Data/MirelRules.mdb", "Tavrina/Data/TesmoMapping2010.mdb", "Kernel/Data/model.mdb"})
    EXPECT_EQ(Query(sample.hostRoot() / file,
                    "SELECT Value FROM VlkVersion WHERE Attribute IN ('MajorNumber','MinorNumber',"
                    "'CommSPNumber','BuildNumber') ORDER BY Attribute"),
              "210\n2\n10\n0")
        << file;
}

}  // namespace
}  // namespace pelvar::update
