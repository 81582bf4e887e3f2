// Modal pickers that leave their position behind.
#include "zelmo/designer_ui/picker_position.h"

#include "zelmo/language_ui/find_dialogs.h"

namespace zelmo::designer_ui {

int execRememberingPosition(QDialog& dialog, const QString& positionKey, platform::settings::SettingsStore* settings) {
  const int result = dialog.exec();
  if (settings) language_ui::rememberPosition(dialog, positionKey, *settings);
  return result;
}

}  // namespace zelmo::designer_ui
