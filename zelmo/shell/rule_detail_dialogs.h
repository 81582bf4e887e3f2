// The rule windows' smaller dialogs: DescriptRule (the rule's three descriptions), AuthorSet
// (its author) and SaveDeleteYesNoCancel (whether to save, or to delete, a rule).
#pragma once

#include "zelmo/rulebase/rule_records.h"
#include "zelmo/saving/rule_details.h"
#include "zelmo/saving/save_rule.h"

#include <optional>

class QWidget;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::shell {

// Each dialog writes where it was to the settings store when it closes (section "Posicion").

// DescriptRule: the three descriptions as OK accepts them; nullopt for Cancel.
std::optional<saving::RuleDescriptions> askDescriptions(QWidget* parent, platform::settings::SettingsStore& settings,
                                                        const saving::RuleDescriptions& current);

// AuthorSet: the author chosen from the sorted list (the current one shown first); nullopt
// for Cancel.
std::optional<QString> askAuthor(QWidget* parent, platform::settings::SettingsStore& settings,
                                 const QList<rulebase::AuthorRecord>& authors, const QString& current);

// SaveDeleteYesNoCancel: the rule id as the question, titled "Save DB" or "Delete rule". Enter
// answers Yes; Cancel (and Escape) only when cancelAllowed, else the Cancel button is not shown;
// there is no close box.
enum class RuleQuestion { Save, Delete };
saving::SaveAnswer askSaveOrDelete(QWidget* parent, platform::settings::SettingsStore& settings, RuleQuestion question,
                                   const QString& ruleId, bool cancelAllowed);

}  // namespace zelmo::shell
