// A commit that fails after its change reached the file (the sync of the folder after the
// journal's deletion) is told as saved, with the disk's warning, and never as a save that did not
// happen; one whose journal stays beside the file, to be played back, is told as not saved.
#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "tests/support/failing_disk.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

using namespace platform::db;
using testing_support::FailingDisk;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace durable_commit_test {
namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

TEST(DbDurableCommit, ACommitInTheFileWhoseSyncFailedIsToldAsSavedAndOneUndoneAsNotSaved) {
  const struct {
    const char* what;
    std::function<void(FailingDisk&)> fail;
    bool saved;
  } failures[] = {
      {"the folder's sync fails (EIO)", [](FailingDisk& d) { d.failFolderSyncs(EIO); }, true},
      {"the folder's sync fails (ENOSPC)", [](FailingDisk& d) { d.failFolderSyncs(ENOSPC); }, true},
      {"the journal's deletion fails", [](FailingDisk& d) { d.failDeletions(EIO); }, false},
  };
  const struct {
    const char* what;
    std::function<void(Connection&)> save;
  } saves[] = {
      {"a statement", [](Connection& c) { c.execute("UPDATE Rules SET Name = ?", {QStringLiteral("saved")}); }},
      {"a transaction",
       [](Connection& c) {
         Transaction t(c);
         c.execute("UPDATE Rules SET Name = ?", {QStringLiteral("saved")});
         t.commit();
       }},
  };
  for (const auto& failure : failures) {
    for (const auto& save : saves) {
      SCOPED_TRACE(std::string(failure.what) + ", " + save.what);
      TempDir dir;
      const fs::path file = db_test::makeDatabase(
          dir / "MirelRules.mdb", "CREATE TABLE Rules (Name TEXT); INSERT INTO Rules VALUES ('BC_EndPlate');");
      std::optional<DbError> error;
      {
        FailingDisk disk;
        Connection connection(q(file));
        failure.fail(disk);
        try {
          save.save(connection);
        } catch (const DbError& e) {
          error = e;
        }
        // The connection goes on with the file as it is, once the disk works again.
        disk.heal();
        EXPECT_EQ(connection.scalar("SELECT Name FROM Rules").toString(), failure.saved ? "saved" : "BC_EndPlate");
      }
      ASSERT_TRUE(error) << "no failure told";
      EXPECT_EQ(error->committed(), failure.saved) << error->what();
      EXPECT_EQ(db_test::query(file, "SELECT Name FROM Rules"), failure.saved ? "saved" : "BC_EndPlate");
      if (failure.saved) {
        EXPECT_EQ(error->sqliteCode(), kCommittedNotDurable);
        EXPECT_EQ(error->message().toStdString(), "the change to database " + fs::absolute(file).string() +
                                                      " is saved, but the disk reported an error while making it "
                                                      "durable, so a power cut soon may still lose it");
        EXPECT_TRUE(error->message(Language::Russian).startsWith(QStringLiteral("Изменение базы данных ")) &&
                    error->message(Language::Russian).contains(QStringLiteral(" сохранено, но диск сообщил об ошибке")))
            << error->message(Language::Russian).toStdString();
        EXPECT_EQ(error->reason(), failureCause(kCommittedNotDurable));
      } else {
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("cannot write to database "))) << error->what();
      }
    }
  }
}

}  // namespace
}  // namespace durable_commit_test
