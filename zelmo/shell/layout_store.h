// Storing the main window's layout: a write the settings store refuses never stops what the
// user asked for; it is made known in a box, or in the log while the window is going away.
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

// How a refused write is made known: in a box after a user's action, as a log line at the
// exit, where a box would hold up a window that is going away.
enum class UnstoredNotice { Box, LogLine };

// Writes the settings in order; the first refused write ends it and is made known as asked.
// Returns whether every setting was stored.
bool storeLayout(platform::settings::SettingsStore& store, const QList<LayoutSetting>& settings,
                 UnstoredNotice notice) noexcept;

}  // namespace zelmo::shell
