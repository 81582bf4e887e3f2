// Handles of the parts that belong together, from table all_1.
#include "tarsel/model/assembly_handles.h"

#include "platform/db/db.h"

namespace tarsel {

bool SameReferenceAxes(const platform::db::Recordset& table, qint64 x, qint64 y, qint64 z) {
  return table.value(QStringLiteral("refrx")).toLongLong() == x && table.value(QStringLiteral("refry")).toLongLong() == y &&
         table.value(QStringLiteral("refrz")).toLongLong() == z;
}

CollectedHandles collectAssemblyHandles(platform::db::Recordset& all1, const QString& handle,
                                        const QString& markKey, AssemblyScope scope, bool objectsVariant) {
  CollectedHandles result;
  const QString sph = QStringLiteral("sph");
  const auto text = [&](const char* field) { return all1.text(QString::fromLatin1(field)); };

  if (scope == AssemblyScope::Mark || scope == AssemblyScope::MarkMains) {
    const bool mains = scope == AssemblyScope::MarkMains && !objectsVariant;
    for (all1.moveFirst(); !all1.eof(); all1.moveNext()) {
      if (text("prefmpn") != markKey) continue;
      const QString h = mains ? text("mph") : text("sph");
      if (!mains || !result.handles.contains(h)) result.handles << h;
    }
    if (result.handles.isEmpty()) result.code = scope == AssemblyScope::Mark ? -2 : -3;
    return result;
  }

  // The start row: the row of the handle.
  bool found = false;
  for (all1.moveFirst(); !all1.eof(); all1.moveNext())
    if (all1.text(sph) == handle) {
      found = true;
      break;
    }
  if (!found) {
    result.code = scope == AssemblyScope::Assembly ? -1 : -4;
    return result;
  }
  if (scope == AssemblyScope::Assembly) {
    const QString prefmpn = text("prefmpn"), prefspn = text("prefspn");
    const qint64 x = all1.value(QStringLiteral("refrx")).toLongLong();
    const qint64 y = all1.value(QStringLiteral("refry")).toLongLong();
    const qint64 z = all1.value(QStringLiteral("refrz")).toLongLong();
    for (all1.moveFirst(); !all1.eof(); all1.moveNext())
      if (text("prefmpn") == prefmpn && text("prefspn") == prefspn && SameReferenceAxes(all1, x, y, z))
        result.handles << all1.text(sph);
  } else {
    const QString mpn = text("mpn"), spn = text("spn");
    for (all1.moveFirst(); !all1.eof(); all1.moveNext())
      if (text("mpn") == mpn && text("spn") == spn) result.handles << all1.text(sph);
  }
  return result;
}

QStringList chunkHandles(const QStringList& handles, int chunkSize) {
  if (chunkSize <= 0) chunkSize = 100;
  if (handles.isEmpty()) return {};
  QStringList chunks;
  QString rest = handles.join(QLatin1Char(':'));
  while (rest.size() > chunkSize) {
    qsizetype cut = rest.lastIndexOf(QLatin1Char(':'), chunkSize);
    // A handle longer than a chunk: cut right after it rather than never.
    if (cut <= 0) cut = rest.indexOf(QLatin1Char(':'));
    if (cut < 0) break;
    chunks << rest.left(cut);
    rest = rest.mid(cut + 1);
  }
  chunks << rest;
  return chunks;
}

}  // namespace tarsel
