// The AutoCAD handles of parts that belong together (one assembly, one mark, one part type),
// gathered from own table all_1, and their cutting into chunks for command lines.
#pragma once

#include <QString>
#include <QStringList>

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

// Reads all1 (columns sph, mph, prefmpn, prefspn, mpn, spn, refrx, refry, refrz) in table order.
// For MarkMains, objectsVariant selects every part of the mark (as the objects variant does)
// instead of the distinct main-part handles. The recordset's position is left unspecified.
CollectedHandles collectAssemblyHandles(platform::db::Recordset& all1, const QString& handle,
                                        const QString& markKey, AssemblyScope scope,
                                        bool objectsVariant = false);

// True when the current row's refrx, refry and refrz equal the three values.
bool SameReferenceAxes(const platform::db::Recordset& table, qint64 x, qint64 y, qint64 z);

// Joins the handles with ":" and cuts the text at a ":" so that no chunk is longer than
// chunkSize (100 when 0); a single handle longer than that becomes a chunk of its own.
QStringList chunkHandles(const QStringList& handles, int chunkSize = 100);

}  // namespace tarsel
