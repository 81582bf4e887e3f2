// The builder's rules on small sources of its own: copying, expansion, merging, errors, rebuilding.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "samples/builder/installation.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::readAll;

namespace {

// Missing parent folders are made first, so a test can name a deep path at once. Binary mode keeps
// \r\n exactly as given, and an existing file is replaced whole, which is how later steps of a
// test swap in a new script or list.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The message of the runtime_error that fn throws; fails the test when it throws none.
template <typename Fn>
std::string errorOf(Fn fn) {
  // Only runtime_error is caught here; an exception of another type leaves the function and fails
  // the test through gtest.
  try {
    fn();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // ADD_FAILURE records the failure and lets the function go on, so it can still return a string.
  // The empty result then fails the caller's search for a message as well.
  ADD_FAILURE() << "no error";
  return {};
}

constexpr const char* kRegHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// gtest makes a new fixture object for each test, so each has a temporary folder of its own, with
// source, destination and build folder side by side in it.
class BuilderRules : public ::testing::Test {
 protected:
  fs::path source() const { return tmp_ / "samples"; }
  fs::path dest() const { return tmp_ / "install"; }
  fs::path build() const { return tmp_ / "build"; }
  // Can be called several times in one test; a later call then meets the destination that the
  // earlier one left, even after an error.
  samples::Installation run() { return samples::buildInstallation(source(), dest(), build()); }

  TempDir tmp_;
};

TEST_F(BuilderRules, CopiesHostFilesAndExpandsOnlyDotInFiles) {
  // Without the .in ending the placeholder and the \r\n must both come through untouched.
  write(source() / "host/Tavrina/Support/spec.ini", "path=%HOST%\r\n");
  write(source() / "host/Tavrina/Support/paths.txt.in", "host=%HOST% root=%ROOT% bin=%BIN%\n");
  write(source() / "windows/Fonts/readme.txt", "fonts");
  const samples::Installation in = run();
  EXPECT_EQ(readAll(in.hostRoot / "Tavrina/Support/spec.ini"), "path=%HOST%\r\n");
  // The test never creates the build folder. weakly_canonical resolves the part of a path that
  // exists and appends the rest, so the expected %BIN% holds even where the temporary folder is
  // reached through a symlink.
  EXPECT_EQ(readAll(in.hostRoot / "Tavrina/Support/paths.txt"),
            "host=" + in.hostRoot.string() + " root=" + in.root.string() + " bin=" + fs::weakly_canonical(build()).string() + "\n");
  EXPECT_FALSE(fs::exists(in.hostRoot / "Tavrina/Support/paths.txt.in"));
  EXPECT_EQ(readAll(in.root / "windows/Fonts/readme.txt"), "fonts");
}

TEST_F(BuilderRules, RunsTheScriptsOfADatabaseInNameOrder) {
  const fs::path folder = source() / "databases/Tavrina/Data/Base.mdb";
  // Written before the schema on purpose: run in order of creation, the inserts would find no
  // table t.
  write(folder / "20-rows.sql", "-- rows\nINSERT INTO t VALUES (1, 'Ж');\nINSERT INTO t VALUES (2, 'б');\n");
  write(folder / "10-schema.sql", "CREATE TABLE t (id INTEGER, name VARCHAR(10));");
  // Run as SQL, this text would be a syntax error and stop the build, so a build that succeeds
  // shows the file was passed over.
  write(folder / "notes.txt", "not a script");
  const samples::Installation in = run();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((in.hostRoot / "Tavrina/Data/Base.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(name, ',') FROM t ORDER BY id", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared first.
  // The Cyrillic letters show that UTF-8 in a script reaches the database unchanged.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Ж,б");
  // The statement goes before the connection, because sqlite3_close refuses with SQLITE_BUSY while
  // one is still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(BuilderRules, ABrokenScriptNamesItsFileAndLine) {
  const fs::path folder = source() / "databases/Tavrina/Data/Base.mdb";
  write(folder / "10-schema.sql", "CREATE TABLE t (id INTEGER);\n");
  write(folder / "20-rows.sql", "INSERT INTO t VALUES (1);\n\n-- a comment\nINSRT INTO t VALUES (2);\n");
  const std::string message = errorOf([&] { run(); });
  EXPECT_NE(message.find("20-rows.sql:4:"), std::string::npos) << message;
  EXPECT_NE(message.find("syntax error"), std::string::npos) << message;
  // The schema and the first insert were good, yet neither the database nor its .building file may
  // remain after the error.
  EXPECT_FALSE(fs::exists(dest() / "host/Tavrina/Data/Base.mdb"));
  EXPECT_FALSE(fs::exists(dest() / "host/Tavrina/Data/Base.mdb.building"));

  // This statement parses, but its table does not exist, so errors other than syntax errors must
  // carry the file and line too.
  write(folder / "20-rows.sql", "INSERT INTO t VALUES (1);\nINSERT INTO missing VALUES (2);\n");
  const std::string second = errorOf([&] { run(); });
  EXPECT_NE(second.find("20-rows.sql:2: no such table: missing"), std::string::npos) << second;
}

TEST_F(BuilderRules, MergesRegistryPiecesPerHive) {
  write(source() / "registry/HKLM64/10-a.reg",
        std::string(kRegHeader) +
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora\\Env]\r\n\"DataPath\"=\"%HOST%\\\\\"\r\n\"AddPath\"=\"old\"\r\n");
  // Key and value names differ from the first piece only in case, so they must merge. The comment
  // has to vanish, while the hex value keeps its continuation line.
  write(source() / "registry/HKLM64/20-b.reg",
        std::string(kRegHeader) + "; a comment\r\n[HKEY_LOCAL_MACHINE\\Software\\valmora\\ENV]\r\n\"addpath\"=\"new\"\r\n"
                                  "\"Bytes\"=hex:01,02,\\\r\n  03\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n@=\"x\"\r\n");
  write(source() / "registry/HKCU/10-user.reg", std::string(kRegHeader) + "[HKEY_CURRENT_USER\\Software\\A]\r\n\"v\"=dword:00000001\r\n");
  const samples::Installation in = run();

  // The key keeps its first spelling. The later value takes over with its own spelling, addpath,
  // but in the old one's place between DataPath and Bytes. Line ends become plain \n.
  EXPECT_EQ(readAll(in.registryRoot / "HKLM64.reg"),
            "Windows Registry Editor Version 5.00\n"
            "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora\\Env]\n"
            "\"DataPath\"=\"" + in.hostRoot.string() + "\\\\\"\n"
            "\"addpath\"=\"new\"\n"
            "\"Bytes\"=hex:01,02,\\\n  03\n"
            "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n@=\"x\"\n");
  EXPECT_EQ(readAll(in.registryRoot / "HKCU.reg"),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"v\"=dword:00000001\n");
  // A hive without pieces still gets a file, holding just the header line.
  EXPECT_EQ(readAll(in.registryRoot / "HKLM32.reg"), "Windows Registry Editor Version 5.00\n");
}

TEST_F(BuilderRules, RejectsRegistryPiecesThatAreWrong) {
  write(source() / "registry/HKLM64/10-a.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n");
  EXPECT_NE(errorOf([&] { run(); }).find("10-a.reg: the first line must be"), std::string::npos);

  write(source() / "registry/HKLM64/10-a.reg", std::string(kRegHeader) + "[HKEY_CURRENT_USER\\Software\\A]\n");
  EXPECT_NE(errorOf([&] { run(); }).find("10-a.reg:3: the keys of HKLM64 lie below HKEY_LOCAL_MACHINE"), std::string::npos);

  // A value needs a key to belong to, and here none has come before it.
  write(source() / "registry/HKLM64/10-a.reg", std::string(kRegHeader) + "\"v\"=\"before any key\"\n");
  EXPECT_NE(errorOf([&] { run(); }).find("10-a.reg:3: a value stands before the first key"), std::string::npos);

  // The bad piece goes first; otherwise its own error could be the one reported instead of the
  // folder's.
  fs::remove(source() / "registry/HKLM64/10-a.reg");
  write(source() / "registry/HKLM/10-a.reg", kRegHeader);
  EXPECT_NE(errorOf([&] { run(); }).find("not a hive folder"), std::string::npos);
}

TEST_F(BuilderRules, CopiesTheProgramsThatAreBuilt) {
  write(source() / "programs.txt",
        "# comment\n\nhost/Tavrina/Bin/tarsel = tarsel/tarsel\nhost/Tavrina/Bin/zelmo = zelmo/zelmo\n");
  write(build() / "tarsel/tarsel", "#!/bin/sh\n");
  // Mode 0750 is unlike what a newly written file usually gets, so finding it on the copy shows
  // that the mode was carried over.
  fs::permissions(build() / "tarsel/tarsel", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const samples::Installation in = run();
  const fs::path copied = in.hostRoot / "Tavrina/Bin/tarsel";
  ASSERT_TRUE(fs::is_regular_file(copied));
  // is_regular_file follows symlinks, so a link to the built program would pass the check above;
  // this one rules it out.
  EXPECT_FALSE(fs::is_symlink(copied));
  EXPECT_EQ(fs::status(copied).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // Listed in programs.txt but never built: such a program is left out without an error.
  EXPECT_FALSE(fs::exists(in.hostRoot / "Tavrina/Bin/zelmo"));

  // A target that climbs out of the installation with .. must be refused.
  write(source() / "programs.txt", "../outside = tarsel/tarsel\n");
  EXPECT_NE(errorOf([&] { run(); }).find("programs.txt:1:"), std::string::npos);
  write(source() / "programs.txt", "just a name\n");
  EXPECT_NE(errorOf([&] { run(); }).find("programs.txt:1: expected"), std::string::npos);
}

TEST_F(BuilderRules, RebuildsOverItsOwnBuildButNotOverOtherFolders) {
  write(source() / "host/Tavrina/Support/a.txt", "a");
  run();
  // Stands in no source, so only emptying the destination before the second build can remove it.
  write(dest() / "host/stale.txt", "left by a run");
  fs::remove(source() / "host/Tavrina/Support/a.txt");
  write(source() / "host/Tavrina/Support/b.txt", "b");
  const samples::Installation in = run();
  EXPECT_FALSE(fs::exists(in.hostRoot / "stale.txt"));
  EXPECT_FALSE(fs::exists(in.hostRoot / "Tavrina/Support/a.txt"));
  EXPECT_TRUE(fs::exists(in.hostRoot / "Tavrina/Support/b.txt"));

  // Holds a file but no earlier build, so the builder must refuse, and do so before it deletes
  // anything.
  const fs::path foreign = tmp_ / "foreign";
  write(foreign / "precious.txt", "keep me");
  const std::string message = errorOf([&] { samples::buildInstallation(source(), foreign, build()); });
  EXPECT_NE(message.find("refusing to empty"), std::string::npos) << message;
  EXPECT_EQ(readAll(foreign / "precious.txt"), "keep me");

  // An empty folder is fine to build into.
  fs::create_directories(tmp_ / "empty");
  EXPECT_NO_THROW(samples::buildInstallation(source(), tmp_ / "empty", build()));
}

}  // namespace
