// The bitmap resources of a Windows library file, listed for the picture explorer's chooser, and
// their pictures.
#pragma once

#include <QImage>
#include <QStringList>

namespace zelmo::bitmaps {

// The names of the file's bitmap resources in directory order: numbered ones as their
// decimal number, named ones as their name. Empty for a file that is no library or cannot be
// read; *error then says why when given.
QStringList listDllBitmaps(const QString& file, QString* error = nullptr);

// The picture of a bitmap resource, named as listDllBitmaps names it; a null image when the file
// or the resource cannot be read or the resource is no whole picture, *error then saying why.
QImage readDllBitmap(const QString& file, const QString& resource, QString* error = nullptr);

}  // namespace zelmo::bitmaps
