// Internal: the database file named by what a caller passes to Connection.
#pragma once

#include "platform/db/db.h"

namespace platform::db::detail {

// The file of a Jet/ODBC connection string, or the whole text taken as a plain path (quotes
// removed); DbError when a connection string names no file.
QString databasePathFromConnectionStringOrPath(const QString& connectionStringOrPath);

}  // namespace platform::db::detail
