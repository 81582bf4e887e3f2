// The last inserted rowid, straight from SQLite.
#include "platform/db/inserted_rowid.h"

#include <sqlite3.h>

namespace platform::db {

qint64 lastInsertRowid(const Connection& connection) { return sqlite3_last_insert_rowid(detail::handleOf(connection)); }

}  // namespace platform::db
