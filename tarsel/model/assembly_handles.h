// The AutoCAD handles of parts that belong together (one assembly, one mark, one part type),
// gathered from own table all_1, and their cutting into chunks for command lines.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform::db {
class Recordset;
}

namespace tarsel {

enum class AssemblyScope {
  Assembly = 0,    // the parts of the assembly that holds the handle
  Mark = 1,        // every part of the mark
  MarkMains = 2,   // handles variant: one main-part handle per assembly of the mark
  PartType = 3,    // every part of the handle's part number
};

struct CollectedHandles {
  QStringList handles;
  // 0 when the start row was found; else -1 (assembly), -2 (mark), -3 (mark, objects),
  // -4 (part type), as the objects variant reports it.
  int code = 0;
};

// all_1 read once (columns sph, mph, prefmpn, prefspn, mpn, spn, refrx, refry, refrz), kept with
// look-ups by handle, mark, assembly place and part number, so that following the grid costs the
// size of the answer, not of the model.
class AssemblyIndex {
 public:
  // Reads every row in table order; the recordset's position is left unspecified.
  explicit AssemblyIndex(platform::db::Recordset& all1);

  // For MarkMains, objectsVariant selects every part of the mark (as the objects variant does)
  // instead of the distinct main-part handles. Handles come in table order.
  CollectedHandles collect(const QString& handle, const QString& markKey, AssemblyScope scope,
                           bool objectsVariant = false) const;
  int size() const { return int(rows_.size()); }

 private:
  struct Row {
    QString sph, mph;
    QString placeKey, partKey;  // the assembly place and the part number, each as one text
  };
  std::vector<Row> rows_;
  QHash<QString, int> rowOfHandle_;  // the first row of a handle
  QHash<QString, std::vector<int>> rowsOfMark_, rowsOfPlace_, rowsOfPart_;
};

// The same as AssemblyIndex(all1).collect(...), for a single question.
CollectedHandles collectAssemblyHandles(platform::db::Recordset& all1, const QString& handle,
                                        const QString& markKey, AssemblyScope scope,
                                        bool objectsVariant = false);

// True when the current row's refrx, refry and refrz equal the three values.
bool SameReferenceAxes(const platform::db::Recordset& table, qint64 x, qint64 y, qint64 z);

// Joins the handles with ":" and cuts the text at a ":" so that no chunk is longer than
// chunkSize (100 when 0); a single handle longer than that becomes a chunk of its own.
QStringList chunkHandles(const QStringList& handles, int chunkSize = 100);

}  // namespace tarsel
