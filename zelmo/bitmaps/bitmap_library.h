// The joint-picture library: the pictures behind the keys of the picture index. Pictures kept
// in the database live in a group table (Key, RunName, Picture); others are bitmap resources of
// a library file in the host's program folder. This class is the one place that reads and
// writes the pictures themselves.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>

namespace zelmo::bitmaps {

struct LibraryEntry {
  int32_t key = 0;
  QString name;
  QString group;
  bool storedInDatabase = false;  // editable: the picture can be replaced and renamed
};

class BitmapLibrary {
 public:
  // libraryFolder: where the resource libraries of index rows that are no database pictures live.
  BitmapLibrary(QString bitmapsConnection, QString libraryFolder);

  // Every picture of the index, in key order.
  QList<LibraryEntry> entries() const;
  // The picture of a key; a null image when there is none or it cannot be read.
  QImage read(int32_t key) const;
  // Stores a new picture under the name in the group (the group table is created when
  // needed) with its index row; returns its key. Throws platform::db::DbError.
  int32_t write(const QImage& image, const QString& name, const QString& group, int32_t key);
  // Replaces the stored picture of a key (and its name when one is given); false when the key
  // has no picture kept in the database.
  bool update(int32_t key, const QImage& image, const QString& name = {});

 private:
  QString connection_;
  QString libraryFolder_;
};

}  // namespace zelmo::bitmaps
