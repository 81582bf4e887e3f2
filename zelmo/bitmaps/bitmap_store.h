// The picture index and its group tables: next free key, index rows for library resources,
// re-keying, renaming and deleting, and which rules name a key.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

namespace zelmo::bitmaps {

class BitmapStoreError : public std::runtime_error {
 public:
  explicit BitmapStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// The lowest key not taken: 1 when the index is empty or does not begin at 1, else one more
// than the first key followed by a gap (or than the highest). Keys in `reserved` count as taken.
int32_t nextFreeKey(QList<int32_t> keys, const QList<int32_t>& reserved = {});

// "C:\pic\joint.a.bmp" → folder "C:\pic", base name "joint.a", extension "bmp". Without a dot
// the base name is the whole path.
struct SplitPathResult {
  QString folder, baseName, extension;
};
SplitPathResult splitPath(const QString& path);

class BitmapStore {
 public:
  BitmapStore(QString bitmapsConnection, QString rulesConnection);

  QList<int32_t> keys() const;
  // Keys that rules name (their picture key, or an image item of their dialog page).
  QList<int32_t> keysInUse() const;
  // The ids of the rules that name the key.
  QStringList rulesUsing(int32_t key) const;
  // The next key to hand out: free in the index and named by no rule.
  int32_t nextFreeKey() const;

  // An index row for a bitmap resource of a library file (its base name).
  void addLibraryRow(int32_t key, const QString& resourceName, const QString& libraryBaseName);
  // Each throws BitmapStoreError with a reason the user can read when the change is refused.
  void changeKey(int32_t oldKey, int32_t newKey);
  void rename(int32_t key, const QString& name);
  // Removes the index row and, for a picture kept in the database, its group-table row, in one
  // transaction. False when the key is not in the index.
  bool remove(int32_t key);

 private:
  QString bitmaps_;
  QString rules_;
};

}  // namespace zelmo::bitmaps
