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

// The snapshot folder of this running Zelmo ("<rule>_<NN>_<NNN>.tmp" files): a folder of its
// own under the per-user snapshot folder, held by a lock file for the whole run, so that a
// second Zelmo of the same user never lists, restores or deletes this one's snapshots.
QString snapshotFolder();
// The per-user folder that holds the folders of the running Zelmos.
QString snapshotBase();

namespace undo_bas {
// With a rule id, deletes that rule's snapshots (named from the id's file-name encoding);
// with an empty id, every snapshot file of the folder.
// Only files of the snapshot pattern are touched; a file that cannot be deleted is left and
// counted. Returns the number of files that could not be deleted.
int deleteSnapshots(const QString& ruleId, const QString& folder = snapshotFolder());

// Claims a folder of its own under `base` for one running Zelmo: the first free name of
// `name`, `name`-1, ... whose lock file "<name>.lock" it can take. The lock stays taken until
// the program ends. Returns the folder, or an empty text when none could be claimed.
QString claimInstanceFolder(const QString& base, const QString& name);
// Deletes the snapshots and folders under `base` that no running Zelmo holds (left by a run
// that ended without its exit, or by an older Zelmo that kept its snapshots in `base` itself).
void removeAbandonedSnapshots(const QString& base);
}  // namespace undo_bas

}  // namespace zelmo::shell
