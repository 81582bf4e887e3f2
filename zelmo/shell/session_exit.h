// Zelmo's exit: the layout, the open rules and the toolbar bands are written, changed rules
// are offered for saving and the rule database is compacted; every step runs even when the
// one before it failed.
#pragma once

#include "platform/db/db.h"
#include "zelmo/language/host_databases.h"

#include <QString>

namespace zelmo::shell {

// The steps as the main window carries them out.
class ExitSteps {
 public:
  virtual ~ExitSteps() = default;
  virtual void writeStackRatios() = 0;
  virtual void writeWindowSize() = 0;             // only in the normal window state
  virtual QStringList rememberedEntries() = 0;    // "CR-id"/"SR-id" of the open rule windows
  virtual void writeRememberedRules(const QStringList& entries) = 0;
  virtual bool saveAllRules() = 0;                // true: the user cancelled
  virtual void writeToolbarBands() = 0;
  virtual void compactRuleDatabase() = 0;
  virtual void processEvents() = 0;
};

// Runs the steps in order, each on its own; returns true when the user cancelled the saving
// of changed rules (the program then stays open). A failing save counts as not cancelled.
// Every failure is passed to onFailure (step name and error) and the next step runs.
bool saveSessionOnExit(ExitSteps& steps,
                       const std::function<void(const QString& step, const QString& error)>& onFailure = {});

// Compacts the rule database named by the "MirelRules" connection string in place, through its
// journal, while it is still the file Zelmo opened at its start (`opened`) and holds the rule
// table: another file put in its place, another program's database or a copy, is left byte for
// byte as it is. Throws when it does not compact (the file is then unchanged).
void compactRuleDatabase(const ConnectionStringLookup& connectionString, const platform::db::FileIdentity& opened);

}  // namespace zelmo::shell
