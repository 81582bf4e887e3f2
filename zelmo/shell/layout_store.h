// Storing the main window's layout: a write the settings store refuses never stops what the
// user asked for; it is shown in a box afterwards. The exit writes through its own steps,
// which log a refused write with the step's name.
#pragma once

#include <QList>
#include <QString>

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::shell {

// One setting of the layout under the application "Zelmo".
struct LayoutSetting {
  QString section;  // "Posicion" or one of the "ToolBars\..." sections
  QString key;
  QString value;
};

// Writes the settings in order; the first refused write ends it with the store's error.
void writeLayout(platform::settings::SettingsStore& store, const QList<LayoutSetting>& settings);

// As writeLayout after a user's action: a refused write is shown in a box, never thrown.
void storeLayout(platform::settings::SettingsStore& store, const QList<LayoutSetting>& settings) noexcept;

}  // namespace zelmo::shell
