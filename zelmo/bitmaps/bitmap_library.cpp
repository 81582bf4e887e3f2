// Pictures by key from group tables and resource libraries.
#include "zelmo/bitmaps/bitmap_library.h"

#include "common/hostpath.h"
#include "common/read_file.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "platform/pe/pe_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>
#include <optional>

namespace zelmo::bitmaps {
namespace {

using platform::db::Connection;
using platform::db::quoteIdentifier;
using platform::db::Reader;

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
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

constexpr qint64 kBitmapHeaderBytes = 26;

struct ClaimedSize {
  qint64 width = 0, height = 0;
};

// The width and height a bitmap file's header claims (its file header and the size fields of its
// core or info header); none when the bytes begin no bitmap file.
std::optional<ClaimedSize> bitmapHeaderSize(const QByteArray& bytes) {
  if (bytes.size() < kBitmapHeaderBytes || !bytes.startsWith("BM")) return std::nullopt;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  if (qFromLittleEndian<quint32>(data + 14) == 12)  // the core header of the first bitmaps: 16-bit sizes
    return ClaimedSize{qFromLittleEndian<quint16>(data + 18), qFromLittleEndian<quint16>(data + 20)};
  // A negative height stands for rows stored top first.
  return ClaimedSize{std::abs(qint64(qFromLittleEndian<qint32>(data + 18))), std::abs(qint64(qFromLittleEndian<qint32>(data + 22)))};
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

QImage readBitmapFile(const QString& file, QString* error) {
  const auto refuse = [&](const QString& why) {
    if (error) *error = file + QStringLiteral(": ") + why;
    return QImage();
  };
  QFile opened;
  common::ReadFailure failure;
  if (!common::openRegularFile(opened, file, &failure)) return refuse(failure.reason());
  // What the header claims is looked at first: the image reader refuses a picture too large for
  // memory without saying so.
  if (const std::optional<ClaimedSize> size = bitmapHeaderSize(opened.peek(kBitmapHeaderBytes))) {
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && size->width * size->height > limit / 4)  // four bytes a pixel
      return refuse(QStringLiteral("its header claims %1 by %2 pixels, more than a picture may have (%3 MB in memory).")
                        .arg(size->width)
                        .arg(size->height)
                        .arg(QImageReader::allocationLimit()));
  }
  QImageReader reader(&opened);
  QImage image = reader.read();
  if (image.isNull()) return refuse(QStringLiteral("it holds no picture that can be read (%1).").arg(reader.errorString()));
  return image;
}

QImage BitmapLibrary::read(int32_t key) const {
  try {
    Connection db(connection_);
    const std::optional<IndexRow> row = indexRow(db, key);
    if (!row) return {};
    if (row->inDatabase) {
      const QString table = db.findTable(row->table);
      if (table.isEmpty()) return {};
      Reader picture(db, QStringLiteral("SELECT Picture FROM %1 WHERE Key = ?").arg(quoteIdentifier(table)), {row->bitmapId.toLongLong()});
      if (!picture.next() || picture.isNull(0)) return {};
      return QImage::fromData(picture.value(0).toByteArray());
    }
    // A resource of a library file beside the host's programs; only its file name is stored.
    const QString file = common::hostpath::resolveCaseInsensitive(libraryFolder_ + QLatin1Char('/') + row->table + QStringLiteral(".dll"));
    const std::optional<platform::pe::PeFile> library = platform::pe::PeFile::load(file.toStdString());
    if (!library) return {};
    bool number = false;
    const uint id = row->bitmapId.toUInt(&number);
    const platform::pe::ResourceId name = number && id <= 0xFFFF ? platform::pe::ResourceId(static_cast<uint16_t>(id))
                                                                 : platform::pe::ResourceId(row->bitmapId.toStdU16String());
    const std::optional<std::vector<uint8_t>> bmp = library->bitmapFile(name);
    if (!bmp) return {};
    return QImage::fromData(QByteArray(reinterpret_cast<const char*>(bmp->data()), static_cast<qsizetype>(bmp->size())), "BMP");
  } catch (const platform::db::DbError&) {
    return {};
  }
}

int32_t BitmapLibrary::write(const QImage& image, const QString& name, const QString& group, int32_t key) {
  Connection db(connection_);
  platform::db::Transaction transaction(db);
  QString table = db.findTable(group);
  if (table.isEmpty()) {
    table = group;
    db.execute(QStringLiteral("CREATE TABLE %1 (Key INTEGER PRIMARY KEY, RunName VARCHAR(64), Picture BLOB)").arg(quoteIdentifier(table)));
  }
  db.execute(QStringLiteral("INSERT INTO %1 (RunName, Picture) VALUES (?, ?)").arg(quoteIdentifier(table)), {name, pngBytes(image)});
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
  const QString set = name.isEmpty() ? QStringLiteral("Picture = ?") : QStringLiteral("Picture = ?, RunName = ?");
  QVariantList params{pngBytes(image)};
  if (!name.isEmpty()) params.append(name);
  params.append(row->bitmapId.toLongLong());
  return db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE Key = ?").arg(quoteIdentifier(table), set), params) > 0;
}

}  // namespace zelmo::bitmaps
