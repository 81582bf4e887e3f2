// Finding and deleting the snapshot files of the undo commands.
#include "zelmo/shell/undo_snapshots.h"

#include "zelmo/language/undo_snapshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace zelmo::shell {

namespace {

// The locks of the folders this process claimed; released when the process ends.
std::vector<std::unique_ptr<QLockFile>>& heldLocks() {
  static std::vector<std::unique_ptr<QLockFile>> locks;
  return locks;
}

std::unique_ptr<QLockFile> tryLockFolder(const QString& folder) {
  auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
  // A lock is stale only when its process is gone, never by its age: a Zelmo may run for days.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

}  // namespace

QList<UndoCaretEntry>& undoCaretList() {
  static QList<UndoCaretEntry> list;
  return list;
}

QString snapshotBase() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  return base + QStringLiteral("/Zelmo/undo");
}

QString snapshotFolder() {
  static const QString folder = [] {
    const QString base = snapshotBase();
    QDir().mkpath(base);
    const QString own = undo_bas::claimInstanceFolder(base, QString::number(QCoreApplication::applicationPid()));
    return own.isEmpty() ? base : own;
  }();
  QDir().mkpath(folder);
  return folder;
}

namespace undo_bas {

int deleteSnapshots(const QString& ruleId, const QString& folder) {
  language::UndoSnapshots snapshots(folder);
  return ruleId.isEmpty() ? snapshots.deleteAll() : snapshots.deleteRule(ruleId);
}

QString claimInstanceFolder(const QString& base, const QString& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString folder = base + u'/' + (attempt ? name + u'-' + QString::number(attempt) : name);
    std::unique_ptr<QLockFile> lock = tryLockFolder(folder);
    if (!lock) continue;
    if (!QDir().mkpath(folder)) return QString();
    heldLocks().push_back(std::move(lock));
    return folder;
  }
  return QString();
}

void removeAbandonedSnapshots(const QString& base) {
  deleteSnapshots(QString(), base);
  const QDir dir(base);
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString folder = dir.filePath(name);
    std::unique_ptr<QLockFile> lock = tryLockFolder(folder);
    if (!lock) continue;  // a running Zelmo holds it
    if (deleteSnapshots(QString(), folder) == 0) dir.rmdir(name);
    lock->unlock();
  }
}

}  // namespace undo_bas
}  // namespace zelmo::shell
