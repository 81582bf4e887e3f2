// The small modal dialogs of saving and naming rules: NewRule (name and category of a new
// rule), SaveAsDB (a new name), SaveAll (which changed windows to save) and newCategorie.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::shell {

// Each dialog writes where it was to the settings store when it closes (section "Posicion").

// Tells why a name cannot be used, or the empty text when it can; the dialogs stay open
// until the name passes or the user cancels.
using NameCheck = std::function<QString(const QString& name)>;

struct NewRuleChoice {
  QString id;
  QString category;
};
// NewRule: a name (as savedAsName keeps it) and a category of the list; the preselected
// category is the given one when listed, else the first.
std::optional<NewRuleChoice> askNewRule(QWidget* parent, platform::settings::SettingsStore& settings,
                                        const QStringList& categories, const QString& category, const NameCheck& check);

// The name the name boxes of NewRule and SaveAsDB keep of a typed or pasted one: its first 32
// characters without their blanks.
QString savedAsName(const QString& typed);

// SaveAsDB: a new name for the rule (as savedAsName keeps it); the caption names the rule it is
// asked for.
std::optional<QString> askSaveAsName(QWidget* parent, platform::settings::SettingsStore& settings,
                                     const QString& ruleId, const NameCheck& check);

// SaveAll: the rows ticked by the user (all ticked at first). nullopt for Cancel (offered only
// when cancelAllowed); an empty list for No.
std::optional<QList<int>> askSaveAll(QWidget* parent, platform::settings::SettingsStore& settings,
                                     const QStringList& rows, bool cancelAllowed);

// newCategorie: a new category's name (at most 16 characters, no blanks) and description; a
// name the check refuses is told as information and the dialog stays.
struct NewCategory {
  QString name;
  QString description;
};
std::optional<NewCategory> askNewCategory(QWidget* parent, const NameCheck& check);

}  // namespace zelmo::shell
