// The checks of a BMP file's headers, colour table and pixels against its length.
#include "zelmo/bitmaps/bitmap_file.h"

#include "common/read_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>
#include <optional>

namespace zelmo::bitmaps {
namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr qint64 kCoreHeaderBytes = 12;  // the header of the first bitmaps: 16-bit sizes, 3-byte colours
constexpr qint64 kInfoHeaderBytes = 40;
constexpr qint64 kLongestHeaderBytes = 124;
enum Compression : quint32 { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// What a BMP file's headers say about the rest of it.
struct BitmapHeader {
  qint64 width = 0, height = 0;  // the height as stored: negative for rows stored top first
  int bitCount = 0;
  quint32 compression = kNone;
  qint64 tableEnd = 0;    // where the colour table (and the colour masks) end
  qint64 pixelStart = 0;  // where the reader takes the pixels from
};

// The headers at the beginning of the bytes; none when the bytes do not begin as a BMP file does
// or hold no whole header, *fault then saying which.
std::optional<BitmapHeader> readHeader(const QByteArray& bytes, QString* fault) {
  const qint64 size = bytes.size();
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const auto cutShort = [&] {
    *fault = QStringLiteral("it is cut short within its header");
    return std::nullopt;
  };
  if (!bytes.startsWith("BM")) {
    *fault = QStringLiteral("it does not begin as a BMP file does");
    return std::nullopt;
  }
  if (size < kFileHeaderBytes + 4) return cutShort();
  const qint64 headerSize = qFromLittleEndian<quint32>(data + kFileHeaderBytes);
  BitmapHeader header;
  qint64 masks = 0, colours = 0, colourBytes = 4;
  if (headerSize == kCoreHeaderBytes) {
    if (size < kFileHeaderBytes + kCoreHeaderBytes) return cutShort();
    header.width = qFromLittleEndian<quint16>(data + 18);
    header.height = qFromLittleEndian<quint16>(data + 20);
    header.bitCount = qFromLittleEndian<quint16>(data + 24);
    colourBytes = 3;
  } else if (headerSize >= kInfoHeaderBytes) {
    if (size < kFileHeaderBytes + kInfoHeaderBytes) return cutShort();
    header.width = qFromLittleEndian<qint32>(data + 18);
    header.height = qFromLittleEndian<qint32>(data + 22);
    header.bitCount = qFromLittleEndian<quint16>(data + 28);
    header.compression = qFromLittleEndian<quint32>(data + 30);
    colours = qFromLittleEndian<quint32>(data + 46);
    // The colour masks follow a plain info header; the later headers hold them.
    if (headerSize == kInfoHeaderBytes && header.compression == kBitFields) masks = 12;
    if (headerSize == kInfoHeaderBytes && header.compression == kAlphaBitFields) masks = 16;
  } else {
    *fault = QStringLiteral("its header is of no kind a BMP file has (%1 bytes)").arg(headerSize);
    return std::nullopt;
  }
  if (size < kFileHeaderBytes + headerSize) return cutShort();
  // Only pictures of up to 256 colours have a table; "0 colours" means all their bits allow.
  if (header.bitCount > 8)
    colours = 0;
  else if (colours == 0)
    colours = qint64(1) << header.bitCount;
  header.tableEnd = kFileHeaderBytes + headerSize + masks + colours * colourBytes;
  // The reader goes forward to where the file header says the pixels are, never back.
  header.pixelStart = std::max<qint64>(header.tableEnd, qFromLittleEndian<quint32>(data + 10));
  return header;
}

// Whether run-length coded pixels reach the end of the picture before the bytes end: every code
// and every literal run lies within the bytes, and the end-of-picture code or the end of the
// last row comes before they end.
bool runLengthComplete(const QByteArray& bytes, const BitmapHeader& header) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const qint64 size = bytes.size(), rows = std::abs(header.height);
  qint64 at = header.pixelStart, row = 0;
  while (row < rows) {
    if (at + 2 > size) return false;
    const uchar count = data[at], code = data[at + 1];
    at += 2;
    if (count > 0) continue;  // a run of one colour
    if (code == 0) {          // the end of a row
      ++row;
    } else if (code == 1) {  // the end of the picture
      return true;
    } else if (code == 2) {  // a move right and down
      if (at + 2 > size) return false;
      row += data[at + 1];
      at += 2;
    } else {  // pixels as they are, padded to a whole 16-bit word
      const qint64 literal = header.bitCount == 8 ? code : (code + 1) / 2;
      at += literal + (literal & 1);
      if (at > size) return false;
    }
  }
  return true;
}

}  // namespace

QString bitmapFileFault(const QByteArray& bytes) {
  if (!bytes.startsWith("BM")) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!format.isEmpty())
      return QStringLiteral("it is no BMP file: it holds a picture in %1 format")
          .arg(QString::fromLatin1(format.toUpper()));
    return QStringLiteral("it holds no picture that can be read (it does not begin as a BMP file does)");
  }
  QString fault;
  const std::optional<BitmapHeader> header = readHeader(bytes, &fault);
  if (!header) return fault;
  const qint64 size = bytes.size();
  if (header->tableEnd > size) return QStringLiteral("it is cut short within its colour table");
  const bool runLength = (header->compression == kRle8 && header->bitCount == 8) ||
                         (header->compression == kRle4 && header->bitCount == 4);
  if (runLength)
    return runLengthComplete(bytes, *header)
               ? QString()
               : QStringLiteral("it is cut short: its coded pixels end before the picture does");
  const bool plain =
      header->compression == kNone || header->compression == kBitFields || header->compression == kAlphaBitFields;
  // A size or depth of no picture is the reader's to refuse.
  if (!plain || header->width <= 0 || header->height == 0 || header->bitCount <= 0 || header->bitCount > 32) return {};
  const qint64 rowBytes = (header->width * header->bitCount + 31) / 32 * 4;
  const qint64 rows = std::abs(header->height);
  const qint64 there = std::max<qint64>(0, size - header->pixelStart);
  // Compared by division: a claimed size can overflow the product.
  if (rows > there / rowBytes)
    return QStringLiteral("it is cut short: its %1 by %2 pixels take %3 bytes, it holds %4 of them")
        .arg(header->width)
        .arg(rows)
        .arg(QString::number(double(rowBytes) * double(rows), 'f', 0))
        .arg(there);
  return {};
}

QImage decodeBitmapFile(const QByteArray& bytes, QString* why) {
  QString fault = bitmapFileFault(bytes);
  QImage image;
  if (fault.isEmpty()) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    image = reader.read();
    if (image.isNull()) fault = QStringLiteral("it holds no picture that can be read (%1)").arg(reader.errorString());
  }
  if (why) *why = fault;
  return image;
}

QImage readBitmapFile(const QString& file, QString* error) {
  const auto refuse = [&](const QString& why) {
    if (error) *error = file + QStringLiteral(": ") + why + QLatin1Char('.');
    return QImage();
  };
  QFile opened;
  common::ReadFailure failure;
  if (!common::openRegularFile(opened, file, &failure)) return refuse(failure.reason());
  // What the header claims is looked at first: the image reader refuses a picture too large for
  // memory without saying so.
  const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
  QString ignored;
  if (const std::optional<BitmapHeader> header =
          readHeader(opened.peek(kFileHeaderBytes + kLongestHeaderBytes), &ignored)) {
    const qint64 width = std::abs(header->width), height = std::abs(header->height);
    if (limit > 0 && width * height > limit / 4)  // four bytes a pixel
      return refuse(QStringLiteral("its header claims %1 by %2 pixels, more than a picture may have (%3 MB in memory)")
                        .arg(width)
                        .arg(height)
                        .arg(QImageReader::allocationLimit()));
  }
  // No picture that memory may hold needs more than the limit and its headers and colours: bytes
  // beyond that are never read.
  const QByteArray bytes = limit > 0 ? opened.read(limit + 65536) : opened.readAll();
  QString why;
  QImage image = decodeBitmapFile(bytes, &why);
  if (image.isNull()) return refuse(why);
  return image;
}

}  // namespace zelmo::bitmaps
