// Windows-1251 text and the host's 8-bit text files (CR LF lines, LF accepted on reading).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace common::cp1251 {

// Characters that Windows-1251 lacks become '?'. Byte 0x98, unused by the code page, maps to
// and from U+0098, so any byte string survives decode and encode unchanged.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// The file's lines without their CR LF or LF ends; a last line without an end is kept.
// Throws common::FileReadError naming the path when it names no regular file or cannot be read;
// its Russian words are those of the programs whose files these are.
QStringList readLines(const std::filesystem::path& path);

// Writes each line followed by CR LF, through a temporary file renamed over the target, so a
// failed write leaves the old file intact. Throws std::runtime_error naming the path.
void writeLines(const std::filesystem::path& path, const QStringList& lines);

// Writes the text as it is (no line ends added), atomically as writeLines does.
void writeText(const std::filesystem::path& path, const QString& text);

}  // namespace common::cp1251
