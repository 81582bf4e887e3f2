// What command handlers may use of the main window: its widget, the command lock, the active
// rule window and the run's rule base and settings. The main window implements it.
#pragma once

#include "zelmo/commands/command_lock.h"

class QWidget;

namespace platform::settings {
class SettingsStore;
}
namespace zelmo::rulebase {
class RuleBase;
}

namespace zelmo::commands {

struct CommandRow;

class Workbench {
 public:
  virtual ~Workbench() = default;

  virtual QWidget* mainWidget() = 0;
  virtual CommandLock& commandLock() = 0;
  // Whether a child window of the main window is active (a rule window or another one).
  virtual bool hasActiveChild() const = 0;
  virtual rulebase::RuleBase& ruleBase() = 0;
  virtual platform::settings::SettingsStore& settings() = 0;
  // The answer of a command whose subsystem has not arrived yet.
  virtual void notAvailable(const CommandRow& row) = 0;
};

// Runs a row's handler as the row says: only with an active child window when it needs one,
// under the command lock when it runs locked, and always inside the one error guard.
void runCommand(const CommandRow& row, Workbench& bench) noexcept;

}  // namespace zelmo::commands
