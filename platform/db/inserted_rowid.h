// The key of the row an INSERT has just added, for callers that keep their own map of keys.
#pragma once

#include "platform/db/db.h"

namespace platform::db {

// The rowid of the row most recently inserted through the connection, as SQL's
// last_insert_rowid() gives it (0 before any insert), read without running a statement:
// bulk writers ask for it after every row.
qint64 lastInsertRowid(const Connection& connection);

}  // namespace platform::db
