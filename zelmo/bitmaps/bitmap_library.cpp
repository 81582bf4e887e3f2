// Pictures by key from group tables and resource libraries.
#include "zelmo/bitmaps/bitmap_library.h"

#include "zelmo/bitmaps/dll_bitmaps.h"

#include "common/hostpath.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"

#include <QBuffer>
#include <optional>

namespace zelmo::bitmaps {
namespace {

using platform::db::Connection;
using platform::db::quoteIdentifier;
using platform::db::Reader;

// One row of BitmapIndex without its key. When inDatabase is set, table is a group table and
// bitmapId the decimal Key of a row in it; otherwise table is a library's base name and bitmapId
// the resource's name.
struct IndexRow {
  QString bitmapId;
  QString table;
  bool inDatabase = false;
};

std::optional<IndexRow> indexRow(Connection& db, int32_t key) {
  Reader row(db, QStringLiteral("SELECT BitmapId, TableOrFileName, InDB FROM BitmapIndex WHERE Key = ?"), {key});
  if (!row.next()) return std::nullopt;
  return IndexRow{row.text(0), row.text(1), row.integer(2) != 0};
}

QByteArray pngBytes(const QImage& image) {
  // The buffer writes straight into bytes, so the array holds the PNG once save returns; read()
  // lets QImage::fromData tell the format from the content.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

BitmapLibrary::BitmapLibrary(QString bitmapsConnection, QString libraryFolder)
    : connection_(std::move(bitmapsConnection)), libraryFolder_(std::move(libraryFolder)) {}

QList<LibraryEntry> BitmapLibrary::entries() const {
  Connection db(connection_);
  QList<LibraryEntry> entries;
  Reader rows(db, QStringLiteral("SELECT Key, BitmapId, TableOrFileName, InDB FROM BitmapIndex ORDER BY Key"));
  while (rows.next()) {
    LibraryEntry entry{static_cast<int32_t>(rows.integer(0)), rows.text(1), rows.text(2), rows.integer(3) != 0};
    // Only database pictures have a RunName to look up. The name stays empty for library
    // resources, and also when the group table or its row is missing, so the entry is still
    // listed.
    if (entry.storedInDatabase) {
      const QString table = db.findTable(entry.group);
      if (!table.isEmpty()) {
        Reader name(db, QStringLiteral("SELECT RunName FROM %1 WHERE Key = ?").arg(quoteIdentifier(table)), {rows.text(1).toLongLong()});
        if (name.next()) entry.name = name.text(0);
      }
    }
    entries.append(entry);
  }
  return entries;
}

QImage BitmapLibrary::read(int32_t key) const {
  // A key without a row, a missing group table, a NULL picture and a database error all come back
  // as a null image, so callers cannot tell them apart.
  try {
    Connection db(connection_);
    const std::optional<IndexRow> row = indexRow(db, key);
    if (!row) return {};
    if (row->inDatabase) {
      const QString table = db.findTable(row->table);
      if (table.isEmpty()) return {};
      // A table name cannot be bound as a parameter, so it is quoted into the text; the key is
      // bound.
      Reader picture(db, QStringLiteral("SELECT Picture FROM %1 WHERE Key = ?").arg(quoteIdentifier(table)), {row->bitmapId.toLongLong()});
      if (!picture.next() || picture.isNull(0)) return {};
      return QImage::fromData(picture.value(0).toByteArray());
    }
    // A resource of a library file beside the host's programs; only its file name is stored.
    const QString file = common::hostpath::resolveCaseInsensitive(libraryFolder_ + QLatin1Char('/') + row->table + QStringLiteral(".dll"));
    return readDllBitmap(file, row->bitmapId);
  } catch (const platform::db::DbError&) {
    return {};
  }
}

int32_t BitmapLibrary::write(const QImage& image, const QString& name, const QString& group, int32_t key) {
  Connection db(connection_);
  // The group table, the picture and its index row are committed together, so a failure part way
  // leaves no picture without an index row.
  platform::db::Transaction transaction(db);
  QString table = db.findTable(group);
  if (table.isEmpty()) {
    table = group;
    db.execute(QStringLiteral("CREATE TABLE %1 (Key INTEGER PRIMARY KEY, RunName VARCHAR(64), Picture BLOB)").arg(quoteIdentifier(table)));
  }
  db.execute(QStringLiteral("INSERT INTO %1 (RunName, Picture) VALUES (?, ?)").arg(quoteIdentifier(table)), {name, pngBytes(image)});
  // Must run before the insert into BitmapIndex, which would change the last row id. This picture
  // key is separate from the index key: index key 12 may point to row 3 of the group, stored as
  // BitmapId "3".
  const qlonglong pictureKey = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  db.execute(QStringLiteral("INSERT INTO BitmapIndex (Key, BitmapId, TableOrFileName, InDB, OwnerText) VALUES (?, ?, ?, ?, '-')"),
             {key, QString::number(pictureKey), table, true});
  transaction.commit();
  return key;
}

bool BitmapLibrary::update(int32_t key, const QImage& image, const QString& name) {
  Connection db(connection_);
  const std::optional<IndexRow> row = indexRow(db, key);
  if (!row || !row->inDatabase) return false;
  const QString table = db.findTable(row->table);
  if (table.isEmpty()) return false;
  // The values are bound by position, so params follows the same order: picture, name if given,
  // then the row's key. An empty name leaves RunName as it is.
  const QString set = name.isEmpty() ? QStringLiteral("Picture = ?") : QStringLiteral("Picture = ?, RunName = ?");
  QVariantList params{pngBytes(image)};
  if (!name.isEmpty()) params.append(name);
  params.append(row->bitmapId.toLongLong());
  return db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE Key = ?").arg(quoteIdentifier(table), set), params) > 0;
}

}  // namespace zelmo::bitmaps
