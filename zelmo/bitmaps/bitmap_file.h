// BMP files checked before their picture is taken: a file cut short (whose missing pixels the
// picture reader would fill with whatever memory held) or a picture of another kind under a
// .bmp name is refused with what it is, whether it comes from the user's file, a resource
// library or the outside editor.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zelmo::bitmaps {

// Why the bytes are no whole BMP file, said as "it ..." without a full stop; empty when they
// are one: the headers, the colour table and every row of pixels lie within the bytes. What the
// check does not know (a compression of its own, say) is left to the picture reader.
QString bitmapFileFault(const QByteArray& bytes);

// The picture of a whole BMP file; a null image when there is none, and *why then says why
// (as bitmapFileFault does, or as the picture reader refused it).
QImage decodeBitmapFile(const QByteArray& bytes, QString* why = nullptr);

// The picture of a bitmap file the user chose; a null image when it cannot be read, and *error
// then names the file and says why. A path that names no regular file is not opened at all (a
// named pipe would hold the reader until something writes into it), nor is a picture read whose
// header claims more pixels than memory may hold.
QImage readBitmapFile(const QString& file, QString* error);

}  // namespace zelmo::bitmaps
