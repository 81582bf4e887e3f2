// The bitmap resources of a Windows library file, listed for the picture explorer's chooser.
#pragma once

#include <QStringList>

namespace zelmo::bitmaps {

// The names of the file's bitmap resources in directory order: numbered ones as their
// decimal number, named ones as their name. Empty for a file that is no library or cannot be
// read; *error then says why when given.
QStringList listDllBitmaps(const QString& file, QString* error = nullptr);

}  // namespace zelmo::bitmaps
