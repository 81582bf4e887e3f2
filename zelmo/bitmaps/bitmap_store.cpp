// Changes to the picture index, each in one transaction.
#include "zelmo/bitmaps/bitmap_store.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "zelmo/language/token_rows.h"

#include <QSet>
#include <algorithm>

namespace zelmo::bitmaps {
namespace {

using platform::db::Connection;
using platform::db::quoteIdentifier;
using platform::db::Reader;

// The picture keys of image items (type code -1) in a dialog-page part A.
QList<int32_t> imageItemKeys(const QString& partA) {
  QList<int32_t> keys;
  for (const language::TokenRow& row : language::formating::splitPart(partA, QStringLiteral("A"), false)) {
    // An image item has exactly eight fields, "i-1" in the seventh and its source in the last. A
    // source of "s12" gives key 12; "s", "s0" or "12" gives none.
    if (row.size() != 8 || row[6].trimmed() != QLatin1String("i-1")) continue;
    const QString source = row[7].trimmed();
    bool number = false;
    const int key = source.mid(1).toInt(&number);
    if (source.startsWith(u's') && number && key > 0) keys.append(key);
  }
  return keys;
}

}  // namespace

int32_t nextFreeKey(QList<int32_t> keys, const QList<int32_t>& reserved) {
  // Both lists may come unsorted, overlap or hold values below 1. Sorting, dropping duplicates and
  // dropping those values leaves a rising list, which the gap search below relies on.
  keys += reserved;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](int32_t k) { return k < 1; }), keys.end());
  if (keys.isEmpty() || keys.first() != 1) return 1;
  // Keys 1, 2, 5 with 3 reserved become 1, 2, 3, 5; the first step above 1 follows 3, so the
  // answer is 4. Without a gap the loop falls through to the highest key plus one.
  for (qsizetype i = 0; i + 1 < keys.size(); ++i)
    if (keys[i + 1] - keys[i] > 1) return keys[i] + 1;
  return keys.last() + 1;
}

SplitPathResult splitPath(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot < 0) return {{}, path, {}};
  // The search runs backwards from the last dot. In "C:\pic\joint.a.bmp" the dot is at 14 and the
  // backslash at 6, so the base name is the 7 characters from 7 on. Without a backslash, slash is
  // -1 and the same sums start the name at 0.
  const qsizetype slash = path.lastIndexOf(u'\\', dot);
  SplitPathResult result{slash < 0 ? QString() : path.left(slash), path.mid(slash + 1, dot - slash - 1), path.mid(dot + 1)};
  // A path such as "C:\pic\.bmp" has nothing before its dot, so the whole path stands in and the
  // base name is not left empty.
  if (result.baseName.isEmpty()) result.baseName = path;
  return result;
}

BitmapStore::BitmapStore(QString bitmapsConnection, QString rulesConnection)
    : bitmaps_(std::move(bitmapsConnection)), rules_(std::move(rulesConnection)) {}

QList<int32_t> BitmapStore::keys() const {
  Connection db(bitmaps_);
  QList<int32_t> keys;
  Reader rows(db, QStringLiteral("SELECT Key FROM BitmapIndex ORDER BY Key"));
  while (rows.next()) keys.append(static_cast<int32_t>(rows.integer(0)));
  return keys;
}

QList<int32_t> BitmapStore::keysInUse() const {
  Connection db = Connection::openReadOnly(rules_);
  // A set, because several rules may name the same key; the list made from it has no particular
  // order, and the free nextFreeKey sorts it.
  QSet<int32_t> keys;
  Reader rows(db, QStringLiteral("SELECT BitmapKey, A FROM RulesNew"));
  while (rows.next()) {
    // Zero or less in BitmapKey counts as no picture.
    if (rows.integer(0) > 0) keys.insert(static_cast<int32_t>(rows.integer(0)));
    for (int32_t k : imageItemKeys(rows.text(1))) keys.insert(k);
  }
  return {keys.begin(), keys.end()};
}

QStringList BitmapStore::rulesUsing(int32_t key) const {
  Connection db = Connection::openReadOnly(rules_);
  QStringList ids;
  Reader rows(db, QStringLiteral("SELECT JointID, BitmapKey, A FROM RulesNew ORDER BY JointID"));
  while (rows.next())
    if (rows.integer(1) == key || imageItemKeys(rows.text(2)).contains(key)) ids.append(rows.text(0));
  return ids;
}

// The qualified name is needed because the member hides the free function. Nothing is reserved by
// the call: until a row with the key is added, the next call gives the same one.
int32_t BitmapStore::nextFreeKey() const { return bitmaps::nextFreeKey(keys(), keysInUse()); }

void BitmapStore::addLibraryRow(int32_t key, const QString& resourceName, const QString& libraryBaseName) {
  Connection db(bitmaps_);
  // InDB is false here, so BitmapLibrary::read takes the two names as a resource and a library
  // file and not as a group-table row.
  db.execute(QStringLiteral("INSERT INTO BitmapIndex (Key, BitmapId, TableOrFileName, InDB, OwnerText) VALUES (?, ?, ?, ?, '-')"),
             {key, resourceName, libraryBaseName, false});
}

void BitmapStore::changeKey(int32_t oldKey, int32_t newKey) {
  if (newKey <= 0) throw BitmapStoreError(QStringLiteral("A key is a whole number above 0."));
  Connection db(bitmaps_);
  // The check for a taken key and the update share one transaction; either throw leaves before the
  // commit.
  platform::db::Transaction transaction(db);
  if (db.scalar(QStringLiteral("SELECT count(*) FROM BitmapIndex WHERE Key = ?"), {newKey}).toInt() > 0)
    throw BitmapStoreError(QStringLiteral("The key %1 belongs to another picture.").arg(newKey));
  // Only the index row changes. The group-table row is found through BitmapId and needs no new
  // key, while rules that name the old key keep it.
  if (db.execute(QStringLiteral("UPDATE BitmapIndex SET Key = ? WHERE Key = ?"), {newKey, oldKey}) == 0)
    throw BitmapStoreError(QStringLiteral("The key %1 is no longer in the picture index.").arg(oldKey));
  transaction.commit();
}

void BitmapStore::rename(int32_t key, const QString& name) {
  Connection db(bitmaps_);
  Reader row(db, QStringLiteral("SELECT BitmapId, TableOrFileName, InDB FROM BitmapIndex WHERE Key = ?"), {key});
  // A key missing from the index and a picture that lives in a library file are refused with the
  // same message.
  if (!row.next() || row.integer(2) == 0) throw BitmapStoreError(QStringLiteral("The picture %1 is not kept in the database.").arg(key));
  const QString table = db.findTable(row.text(1));
  if (table.isEmpty()) throw BitmapStoreError(QStringLiteral("The picture group %1 is missing.").arg(row.text(1)));
  // The row to change is found by BitmapId, the picture's key within its group, not by the index
  // key passed in.
  db.execute(QStringLiteral("UPDATE %1 SET RunName = ? WHERE Key = ?").arg(quoteIdentifier(table)), {name, row.text(0).toLongLong()});
}

bool BitmapStore::remove(int32_t key) {
  Connection db(bitmaps_);
  platform::db::Transaction transaction(db);
  // Copied out of the row so that the inner block can end the reader before the deletes run.
  QString group, id;
  bool inDatabase = false;
  {
    Reader row(db, QStringLiteral("SELECT BitmapId, TableOrFileName, InDB FROM BitmapIndex WHERE Key = ?"), {key});
    if (!row.next()) return false;
    id = row.text(0);
    group = row.text(1);
    inDatabase = row.integer(2) != 0;
  }
  // A missing group table does not stop the removal: the index row still goes. For a library
  // resource only the index row is deleted, and the library file stays as it is.
  if (inDatabase)
    if (const QString table = db.findTable(group); !table.isEmpty())
      db.execute(QStringLiteral("DELETE FROM %1 WHERE Key = ?").arg(quoteIdentifier(table)), {id.toLongLong()});
  db.execute(QStringLiteral("DELETE FROM BitmapIndex WHERE Key = ?"), {key});
  transaction.commit();
  return true;
}

}  // namespace zelmo::bitmaps
