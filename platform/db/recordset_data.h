// Internal: what a Recordset holds — its fields, all rows read at open, the visible order,
// the cursor and the row being edited.
#pragma once

#include "platform/db/cell_store.h"
#include "platform/db/db.h"

#include <QHash>
#include <deque>
#include <optional>
#include <vector>

namespace platform::db {

struct RecordsetField {
  QString name;    // as the select names it
  QString origin;  // the source table's column; empty for computed fields
  AdoType type = adEmpty;
};

// A row taken out of the set to be edited or appended.
struct RecordsetRow {
  qint64 rowid = 0;
  QVariantList values;
};

// Where the rows come from and whether they can be written back.
struct RecordsetSource {
  std::vector<RecordsetField> fields;
  detail::CellStore cells;     // the rows' values
  std::deque<qint64> rowids;   // per row when read for edits, else empty (a deque never copies)
  std::vector<bool> deleted;   // per row
  QString table;               // the single source table; empty when not updatable
  QString notUpdatableReason;  // why edits are refused, for the DbError

  int rowCount() const { return cells.rowCount(); }
  RecordsetRow row(int index) const;
  void appendRow(const RecordsetRow& row);
  void replaceRow(int index, const RecordsetRow& row);
};

// Reads every row of the select; with Optimistic locking also finds the source table and
// each row's rowid (see recordset_source.cpp for the rules).
RecordsetSource readRecordsetSource(sqlite3* db, const QString& sql, const QVariantList& params,
                                    LockType lock);

struct SortKey {
  int field = 0;
  bool descending = false;
};

enum class EditMode { None, Edit, Add };

struct Recordset::Data {
  sqlite3* db = nullptr;  // the connection's handle, which survives moves of the Connection
  RecordsetSource source;
  QHash<QString, int> fieldByFoldedName;
  std::vector<int> visible;  // indices into source.rows, in the shown order
  int cursor = 0;            // index into visible; -1 = before the first, size = after the last
  int probe = -1;            // a row index the filter is looking at, or -1
  std::vector<SortKey> sortKeys;
  std::function<bool(const Recordset&)> filter;

  EditMode mode = EditMode::None;
  RecordsetRow pending;             // the row being edited or appended
  std::vector<bool> changed;        // which fields of pending were set
  int cursorBeforeAdd = 0;

  int visibleCount() const { return int(visible.size()); }
  bool onRow() const { return cursor >= 0 && cursor < visibleCount(); }
  // A field of the row value() reads: the filter's probe, the pending row, or the current
  // row; nothing when there is no such row.
  std::optional<QVariant> readValue(int field) const;
  int requireField(const QString& name, const char* action) const;
  void requireUpdatable(const QString& action) const;
};

}  // namespace platform::db
