// A file swapped for a named pipe while it is being opened: every open answers, none waits.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/swapping_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using platform::db::Connection;

// An exchange file is looked at by name, then its header is read to choose how to open it: a pipe
// swapped in between the two must be refused, not waited on.
TEST(SwappedPipe, OpeningAFileUntouchedNeverWaitsOnAPipeSwappedIn) {
  const testing_support::TempDir dir;
  const auto file = db_test::makeDatabase(dir / "x.rul", "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1);");
  const QString name = QString::fromStdString(file.string());
  int opened = 0;
  {
    testing_support::SwappingPipe swapping(file);
    EXPECT_TRUE(swapping.neverWaits(2000, [&] {
      Connection::openUntouched(name);
      ++opened;
    }));
    EXPECT_GT(swapping.swaps(), 0);
  }
  EXPECT_GT(opened, 0);  // the file itself opened between the swaps
  EXPECT_EQ(db_test::query(file, "SELECT count(*) FROM t"), "1");
}

}  // namespace
