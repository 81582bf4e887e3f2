// Modal pickers that leave their position behind.
#include "zelmo/designer_ui/picker_position.h"

#include "zelmo/language/dialog_positions.h"

namespace zelmo::designer_ui {

int execRememberingPosition(QDialog& dialog, const QString& positionKey, platform::settings::SettingsStore* settings) {
  return settings ? language::execRememberingPosition(dialog, positionKey, *settings) : dialog.exec();
}

}  // namespace zelmo::designer_ui
