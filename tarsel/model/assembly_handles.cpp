// Handles of the parts that belong together, from table all_1.
#include "tarsel/model/assembly_handles.h"

#include "platform/db/db.h"

#include <QSet>

namespace tarsel {

// Groups the parts of table all_1 by the values they share and packs the resulting handles into
// texts of limited length. The index is filled in one pass over the recordset, storing rows by
// position and look-ups that point to those positions. A query then picks one look-up by scope and
// reads the handles off the stored rows, without going back to the recordset. Chunking is a
// separate step that works on any list of handles.
bool SameReferenceAxes(const platform::db::Recordset& table, qint64 x, qint64 y, qint64 z) {
  return table.value(QStringLiteral("refrx")).toLongLong() == x && table.value(QStringLiteral("refry")).toLongLong() == y &&
         table.value(QStringLiteral("refrz")).toLongLong() == z;
}

namespace {

// The separator follows every part, so the pairs "P1", "23" and "P12", "3" give different keys and
// not the same "P123".
QString joined(std::initializer_list<QString> parts) {
  QString key;
  for (const QString& part : parts) key += part + QChar(0x1F);  // a separator no handle or mark holds
  return key;
}

}  // namespace

AssemblyIndex::AssemblyIndex(platform::db::Recordset& all1) {
  const auto column = [&](const char* name) { return all1.fieldIndex(QString::fromLatin1(name)); };
  const int sph = column("sph"), mph = column("mph"), prefmpn = column("prefmpn"), prefspn = column("prefspn"),
            mpn = column("mpn"), spn = column("spn"), x = column("refrx"), y = column("refry"), z = column("refrz");
  // A column with a negative index reads as empty text, or as 0 for an axis, so the rows are then
  // grouped by the remaining columns alone.
  const auto text = [&](int c) { return c < 0 ? QString() : all1.value(c).toString(); };
  const auto number = [&](int c) { return QString::number(c < 0 ? 0 : all1.value(c).toLongLong()); };
  rows_.reserve(size_t(all1.recordCount()));
  for (all1.moveFirst(); !all1.eof(); all1.moveNext()) {
    const int at = int(rows_.size());
    const QString mark = text(prefmpn);
    Row row{text(sph), text(mph), joined({mark, text(prefspn), number(x), number(y), number(z)}),
            joined({text(mpn), text(spn)})};
    if (!rowOfHandle_.contains(row.sph)) rowOfHandle_.insert(row.sph, at);  // a handle's first row starts
    rowsOfMark_[mark].push_back(at);
    rowsOfPlace_[row.placeKey].push_back(at);
    rowsOfPart_[row.partKey].push_back(at);
    // Moved last, because the look-ups above still read the keys of this row.
    rows_.push_back(std::move(row));
  }
}

CollectedHandles AssemblyIndex::collect(const QString& handle, const QString& markKey, AssemblyScope scope,
                                        bool objectsVariant) const {
  CollectedHandles result;
  static const std::vector<int> kNone;
  const auto rowsOf = [](const QHash<QString, std::vector<int>>& map, const QString& key) -> const std::vector<int>& {
    const auto it = map.constFind(key);
    return it == map.constEnd() ? kNone : *it;
  };
  // The two mark scopes use only markKey, the other two only handle.
  if (scope == AssemblyScope::Mark || scope == AssemblyScope::MarkMains) {
    const bool mains = scope == AssemblyScope::MarkMains && !objectsVariant;
    QSet<QString> seen;
    for (int at : rowsOf(rowsOfMark_, markKey)) {
      const QString& h = mains ? rows_[size_t(at)].mph : rows_[size_t(at)].sph;
      if (!mains) result.handles << h;
      else if (!seen.contains(h)) {
        seen.insert(h);
        result.handles << h;
      }
    }
    // Every matching row yields a handle or repeats one already listed, so an empty list means
    // that no row carries the mark.
    if (result.handles.isEmpty()) result.code = scope == AssemblyScope::Mark ? -2 : -3;
    return result;
  }
  const auto start = rowOfHandle_.constFind(handle);
  if (start == rowOfHandle_.constEnd()) {
    result.code = scope == AssemblyScope::Assembly ? -1 : -4;
    return result;
  }
  // When a handle occurs in several rows, its first row decides the group. That row belongs to its
  // own group, so the answer is not empty from here on.
  const Row& row = rows_[size_t(*start)];
  const auto& together = scope == AssemblyScope::Assembly ? rowsOf(rowsOfPlace_, row.placeKey) : rowsOf(rowsOfPart_, row.partKey);
  for (int at : together) result.handles << rows_[size_t(at)].sph;
  return result;
}

CollectedHandles collectAssemblyHandles(platform::db::Recordset& all1, const QString& handle,
                                        const QString& markKey, AssemblyScope scope, bool objectsVariant) {
  return AssemblyIndex(all1).collect(handle, markKey, scope, objectsVariant);
}

QStringList chunkHandles(const QStringList& handles, int chunkSize) {
  if (chunkSize <= 0) chunkSize = 100;
  if (handles.isEmpty()) return {};
  QStringList chunks;
  QString rest = handles.join(QLatin1Char(':'));
  while (rest.size() > chunkSize) {
    // The search starts at index chunkSize itself, since the ":" is not part of the chunk:
    // "1A:2B:3C" with size 5 is cut at index 5 into "1A:2B" and "3C".
    qsizetype cut = rest.lastIndexOf(QLatin1Char(':'), chunkSize);
    // A handle longer than a chunk: cut right after it rather than never.
    if (cut <= 0) cut = rest.indexOf(QLatin1Char(':'));
    // No ":" is left, so the rest is one overlong handle and becomes the last chunk whole.
    if (cut < 0) break;
    chunks << rest.left(cut);
    rest = rest.mid(cut + 1);
  }
  chunks << rest;
  return chunks;
}

}  // namespace tarsel
