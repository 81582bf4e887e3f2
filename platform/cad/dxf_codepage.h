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

// A DXF string value holds one line of Windows-1251 text. Control characters and characters the
// code page lacks are written as "\U+XXXX" (one UTF-16 unit, upper-case hex), the form DXF
// readers decode; "^" and "\" are written so too where a reader could take them for the start of
// such a form (a caret before "@" to "_" or a blank; a backslash before "U+").
QString escapeText(const QString& value);
// Reads both "\U+XXXX" and AutoCAD's caret form ("^J" a line feed, "^ " a caret).
QString unescapeText(const QString& value);

}  // namespace platform::cad::dxfcodepage
