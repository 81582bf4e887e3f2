// The scoped transaction: begin at construction, roll back at destruction unless committed.
#include "platform/db/transaction.h"

namespace platform::db {

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.rollback();
  } catch (const DbError&) {
    // SQLite rolls an unfinished transaction back itself when it cannot: nothing to add here,
    // and a destructor must not throw while an exception is unwinding.
  }
}

void Transaction::commit() {
  connection_.commit();
  open_ = false;
}

}  // namespace platform::db
