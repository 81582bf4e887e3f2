// The exit steps, each guarded by itself, and the compaction of the rule database.
#include "zelmo/shell/session_exit.h"

#include "platform/db/db.h"

#include <stdexcept>

namespace zelmo::shell {

namespace {

template <typename F>
void step(const char* name, const std::function<void(const QString&, const QString&)>& onFailure, F&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    if (onFailure) onFailure(QString::fromLatin1(name), QString::fromUtf8(e.what()));
  } catch (...) {
    if (onFailure) onFailure(QString::fromLatin1(name), QString());
  }
}

}  // namespace

bool saveSessionOnExit(ExitSteps& steps, const std::function<void(const QString&, const QString&)>& onFailure) {
  step("stack ratios", onFailure, [&] { steps.writeStackRatios(); });
  step("window size", onFailure, [&] { steps.writeWindowSize(); });
  QStringList entries;
  step("open rules", onFailure, [&] { entries = steps.rememberedEntries(); });
  step("remembered rules", onFailure, [&] { steps.writeRememberedRules(entries); });
  bool cancelled = false;
  step("save all", onFailure, [&] { cancelled = steps.saveAllRules(); });
  step("toolbar bands", onFailure, [&] { steps.writeToolbarBands(); });
  step("compaction", onFailure, [&] { steps.compactRuleDatabase(); });
  step("repaint", onFailure, [&] { steps.processEvents(); });
  return cancelled;
}

void compactRuleDatabase(const ConnectionStringLookup& connectionString, const platform::db::FileIdentity& opened) {
  const QString path = platform::db::databasePathFromConnectionString(connectionString(db_names::kRules));
  if (path.isEmpty()) throw std::runtime_error("the rule database has no file");
  platform::db::compactOwnDatabase(path.toStdString(), QStringLiteral("RulesNew"), opened);
}

}  // namespace zelmo::shell
