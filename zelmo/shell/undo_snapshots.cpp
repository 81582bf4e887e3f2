// Finding and deleting the snapshot files of the undo commands.
#include "zelmo/shell/undo_snapshots.h"

#include <QDir>
#include <QRegularExpression>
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
  static const QRegularExpression pattern(QStringLiteral("^.*_\\d\\d_\\d\\d\\d\\.tmp$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QDir dir(folder);
  int failures = 0;
  for (const QString& name : dir.entryList(QDir::Files)) {
    if (!pattern.match(name).hasMatch()) continue;
    if (!ruleId.isEmpty() &&
        (name.size() != ruleId.size() + 11 || !name.startsWith(ruleId, Qt::CaseInsensitive)))
      continue;
    if (!QFile::remove(dir.filePath(name)) && QFile::exists(dir.filePath(name))) ++failures;
  }
  return failures;
}

}  // namespace undo_bas
}  // namespace zelmo::shell
