// A scoped transaction: whatever it wrote is undone unless commit() is reached.
#pragma once

#include "platform/db/db.h"

namespace platform::db {

// Begins with the write lock taken at once (Connection::begin); the destructor rolls back
// when commit() was not called, so an exception anywhere in the block leaves the file as it
// was. Transactions do not nest: beginning one inside another is a DbError. When SQLite undoes
// the transaction by itself after a failed statement (a full disk, say), nothing after it in
// the block commits on its own, and commit() fails: the block is stored whole or not at all,
// whatever its code catches on the way.
//
//   Transaction transaction(own);
//   own.execute("DELETE FROM rect");
//   own.execute("INSERT INTO rect (xxx, yyy) VALUES (?, ?)", {x, y});
//   transaction.commit();
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Commits; DbError when SQLite refuses, and the destructor then rolls back.
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace platform::db
