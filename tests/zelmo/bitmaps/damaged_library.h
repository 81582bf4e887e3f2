// A copy of the sample resource library whose two pictures, 120 by 80 pixels, claim 800 rows in
// their headers: resources cut short, as a damaged library file holds them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zelmo::bitmaps {

// Writes the copy of the sample's JointLibrary.dll in `bin` to `target`; false when the sample
// library is not as expected.
inline bool writeDamagedLibrary(const QString& bin, const QString& target) {
  QFile good(bin + "/JointLibrary.dll");
  if (!good.open(QIODevice::ReadOnly)) return false;
  QByteArray library = good.readAll();
  // The info header's size, width and height.
  const QByteArray header("\x28\0\0\0\x78\0\0\0\x50\0\0\0", 12);
  if (library.count(header) != 2) return false;
  library.replace(header, QByteArray("\x28\0\0\0\x78\0\0\0\x20\x03\0\0", 12));
  QFile damaged(target);
  return damaged.open(QIODevice::WriteOnly) && damaged.write(library) == library.size();
}

}  // namespace zelmo::bitmaps
