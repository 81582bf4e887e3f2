// The designer's pickers leave their last position in the settings store when they close.
#pragma once

#include <QDialog>
#include <QString>

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::designer_ui {

// Shows the dialog modally; when it closes, its left and top (in twips) go to section
// "Posicion" as positionKey + "Left" / "Top" (nothing when there is no store). The dialog's result.
int execRememberingPosition(QDialog& dialog, const QString& positionKey, platform::settings::SettingsStore* settings);

}  // namespace zelmo::designer_ui
