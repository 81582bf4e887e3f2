// The rules that were open at the last exit: kept as "CR-<id>" and "SR-<id>" entries under
// section "Rules" of Zelmo's settings, and found again in the rule base at the next start.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::settings {
class SettingsStore;
}
namespace zelmo::rulebase {
class RuleBase;
}

namespace zelmo::shell {

// "Rule1", "Rule2", ... until the first missing or empty key.
QStringList readRememberedRules(const platform::settings::SettingsStore& store);
// Replaces the whole section with the entries, in order.
void writeRememberedRules(platform::settings::SettingsStore& store, const QStringList& entries);

// The entry of an open rule window by its caption ("C. Rule : id" or "SubRule : id"); empty
// for a window that holds no rule, a blank id or one that was never named ("Untitled...").
QString rememberedEntryOfCaption(const QString& caption, bool completeRuleWindow);

// An entry found in the rule base: kind "CR" (complete rule), "NR" (a "CR" entry whose rule
// is now empty) or "SR" (sub rule), with the entry as written and the rule id.
struct RememberedRule {
  QString entry;
  QString kind;
  QString id;
};
// The entries whose rule is still there (ids compared exactly), in order; others are skipped.
QList<RememberedRule> resolveRememberedRules(const QStringList& entries, const rulebase::RuleBase& base);

}  // namespace zelmo::shell
