// Saving, disabling and restoring the enabled states of the main window's commands.
#include "zelmo/commands/command_lock.h"

#include "platform/ui/events.h"

#include <QVariant>

namespace zelmo::commands {

// Saves the enabled states of a list of commands, disables them and later restores them. The saved
// states double as the lock flag: a non-empty list means locked. The guard remembers whether it
// began the lock itself and ends it just in that case.
CommandLock::CommandLock(QList<QObject*> commands) { setCommands(std::move(commands)); }

void CommandLock::setCommands(QList<QObject*> commands) {
  commands_.clear();
  for (QObject* c : commands) commands_.append(c);
}

void CommandLock::lockCommands() {
  if (locked()) return;
  // A command deleted meanwhile saves false, which keeps each state at its command's index. The
  // states are read before the first command is disabled, because disabling a parent widget also
  // disables its children.
  for (const QPointer<QObject>& c : commands_) states_.append(c && c->property("enabled").toBool());
  for (const QPointer<QObject>& c : commands_)
    if (c) c->setProperty("enabled", false);
  if (states_.isEmpty()) states_.append(false);  // a lock over no commands is still a lock
  platform::ui::processEvents();
}

void CommandLock::unlockCommands() {
  if (!locked()) return;
  for (qsizetype i = 0; i + 1 < commands_.size() && i < states_.size(); ++i)
    if (commands_[i]) commands_[i]->setProperty("enabled", states_[i]);
  if (!commands_.isEmpty() && commands_.back()) commands_.back()->setProperty("enabled", true);
  states_.clear();
}

CommandLockGuard::CommandLockGuard(CommandLock& lock) : lock_(lock), owner_(!lock.locked()) {
  if (owner_) lock_.lockCommands();
}

CommandLockGuard::~CommandLockGuard() {
  if (owner_) lock_.unlockCommands();
}

}  // namespace zelmo::commands
