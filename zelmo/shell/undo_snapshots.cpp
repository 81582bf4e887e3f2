// Finding and deleting the snapshot files of the undo commands.
#include "zelmo/shell/undo_snapshots.h"

#include "zelmo/language/undo_snapshots.h"

#include <QDir>
#include <QStandardPaths>

namespace zelmo::shell {

QList<UndoCaretEntry>& undoCaretList() {
  static QList<UndoCaretEntry> list;
  return list;
}

QString snapshotFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  const QString folder = base + QStringLiteral("/Zelmo/undo");
  QDir().mkpath(folder);
  return folder;
}

namespace undo_bas {

int deleteSnapshots(const QString& ruleId, const QString& folder) {
  language::UndoSnapshots snapshots(folder);
  return ruleId.isEmpty() ? snapshots.deleteAll() : snapshots.deleteRule(ruleId);
}

}  // namespace undo_bas
}  // namespace zelmo::shell
