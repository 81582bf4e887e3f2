// The undo snapshot files of the rule editors: where they live, and deleting them.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace zelmo::shell {

// One rule's snapshots with the caret position each was taken at.
struct UndoCaretEntry {
  QString ruleName;
  QList<QPair<QString, int>> snapshots;  // file path, caret position
};
QList<UndoCaretEntry>& undoCaretList();

// The per-user folder of the snapshot files ("<rule>_<NN>_<NNN>.tmp"); created on demand.
QString snapshotFolder();

namespace undo_bas {
// With a rule id, deletes that rule's snapshots (named from the id's file-name encoding);
// with an empty id, every snapshot file of the folder.
// Only files of the snapshot pattern are touched; a file that cannot be deleted is left and
// counted. Returns the number of files that could not be deleted.
int deleteSnapshots(const QString& ruleId, const QString& folder = snapshotFolder());
}  // namespace undo_bas

}  // namespace zelmo::shell
