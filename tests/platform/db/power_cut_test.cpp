// A power cut right after a save: what the system had not yet put on the disk is lost, and the
// save must be there all the same.
#include "platform/db/db.h"
#include "tests/platform/db/beside_files.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <map>
#include <string>

using namespace platform::db;
using testing_support::readAll;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace power_cut_test {
namespace {

// SQLite's file layer with a record of the files it deleted without syncing their folder: a power
// cut may bring such a file back, for its deletion lived only in the system's memory. Data that
// SQLite wrote it also synced before it deleted its journal, so the deletions are what a cut
// undoes here.
class UnsyncedDeletions {
 public:
  UnsyncedDeletions() {
    below_ = sqlite3_vfs_find(nullptr);
    vfs_ = *below_;
    vfs_.zName = "unsynced-deletions";
    vfs_.xDelete = &remove;  // the others are SQLite's own, which read their pAppData
    current_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~UnsyncedDeletions() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(below_, 1);
  }
  // Puts back what a power cut now would bring back.
  void cutThePower() const {
    for (const auto& [file, bytes] : lost_) db_test::writeBytes(file, bytes);
  }

 private:
  static int remove(sqlite3_vfs*, const char* name, int syncFolder) {
    auto& self = *current_;
    if (syncFolder)
      self.lost_.erase(name);
    else if (fs::exists(name))
      self.lost_[name] = readAll(name);
    return self.below_->xDelete(self.below_, name, syncFolder);
  }

  static inline UnsyncedDeletions* current_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_vfs* below_ = nullptr;
  std::map<std::string, std::string> lost_;
};

TEST(DbPowerCut, ASaveIsThereAfterAPowerCutRightAfterIt) {
  TempDir dir;
  const fs::path file = db_test::makeDatabase(dir / "MirelRules.mdb", "CREATE TABLE Rules (Name TEXT); INSERT INTO Rules VALUES ('BC_EndPlate');");
  const UnsyncedDeletions disk;
  Connection connection(QString::fromStdString(file.string()));
  connection.execute("UPDATE Rules SET Name = 'saved'");
  disk.cutThePower();  // before any close: the program may still run when the power goes
  EXPECT_EQ(db_test::query(file, "SELECT Name FROM Rules"), "saved");
}

}  // namespace
}  // namespace power_cut_test
