// Windows-1251 text and the host's 8-bit text files.
#include "common/cp1251.h"

#include "common/read_file.h"

#include <QSaveFile>
#include <array>
#include <stdexcept>

namespace common::cp1251 {

namespace {

// Bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> kHighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char16_t decodeByte(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return static_cast<char16_t>(0x0410 + (b - 0xC0));
  return kHighTable[b - 0x80];
}

char encodeChar(char16_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<char>(0xC0 + (c - 0x0410));
  for (std::size_t i = 0; i < kHighTable.size(); ++i)
    if (kHighTable[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

QString describe(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

void writeBytes(const std::filesystem::path& path, const QByteArray& bytes) {
  QSaveFile file(describe(path));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error("Не удалось записать файл " + path.string() + ": " + file.errorString().toStdString());
}

}  // namespace

QByteArray encode(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = encodeChar(text[i].unicode());
  return bytes;
}

QString decode(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    text[i] = QChar(decodeByte(static_cast<unsigned char>(bytes[i])));
  return text;
}

QStringList readLines(const std::filesystem::path& path) {
  const QByteArray bytes = readRegularFileOrThrow(path);
  QStringList lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    const qsizetype next = end < 0 ? bytes.size() : end + 1;
    if (end < 0) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    lines << decode(bytes.mid(start, end - start));
    start = next;
  }
  return lines;
}

void writeLines(const std::filesystem::path& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += encode(line) + "\r\n";
  writeBytes(path, bytes);
}

void writeText(const std::filesystem::path& path, const QString& text) { writeBytes(path, encode(text)); }

}  // namespace common::cp1251
