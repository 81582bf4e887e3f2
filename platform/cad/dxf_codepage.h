// The 8-bit code pages DXF files declare, turned into Qt codec names.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform::cad::dxfcodepage {

// The codec for a $DWGCODEPAGE value ("ANSI_1251" → "windows-1251"); files without one are
// read as Windows-1251, the code page this suite writes.
QByteArray codecName(const QString& dwgCodePage);
QString decode(const QByteArray& bytes, const QByteArray& codec);
QByteArray encodeCp1251(const QString& text);

// A DXF string value cannot hold a line break: control characters are written in AutoCAD's caret
// form ("^J" for a line feed, "^M" for a carriage return) and "^" itself as "^ ".
QString caretEncode(const QString& value);
QString caretDecode(const QString& value);

}  // namespace platform::cad::dxfcodepage
