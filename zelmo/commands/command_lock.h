// The command lock: while a long or modal operation runs, the main window's commands are
// disabled and afterwards get back the state each had.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace zelmo::commands {

// Works on anything with an "enabled" property (actions, menus' actions, widgets).
class CommandLock {
 public:
  // The commands in locking order; the last one (the tree tab strip) is always enabled by
  // the unlock, whatever state it had when the lock began.
  explicit CommandLock(QList<QObject*> commands = {});
  void setCommands(QList<QObject*> commands);

  // Saves every command's state and disables it; does nothing while a lock is in force.
  void lockCommands();
  // Restores the saved states and ends the lock; does nothing without a lock. There is no
  // nesting count: the first unlock ends the lock, however many lock calls came before.
  void unlockCommands();
  bool locked() const { return !states_.isEmpty(); }
  int commandCount() const { return commands_.size(); }

 private:
  QList<QPointer<QObject>> commands_;
  QList<bool> states_;  // empty: unlocked
};

// Locks for the life of an operation and unlocks on every way out of it, errors included.
// A guard taken while another lock is in force leaves that lock to its owner, so a nested
// operation does not re-enable the commands under a running outer one.
class CommandLockGuard {
 public:
  explicit CommandLockGuard(CommandLock& lock);
  ~CommandLockGuard();
  CommandLockGuard(const CommandLockGuard&) = delete;
  CommandLockGuard& operator=(const CommandLockGuard&) = delete;

 private:
  CommandLock& lock_;
  bool owner_;
};

}  // namespace zelmo::commands
