// Where Zelmo's dialogs stood when they closed, kept in the settings store; nothing reads it back.
#pragma once

#include <QPoint>
#include <QString>

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::language {

// Writes a dialog's left and top edge (its frame's, in twips, as whole numbers) under section
// "Posicion" as keyPrefix + "Left" and keyPrefix + "Top". `topLeft` is QWidget::pos(), in
// pixels. A refused write is ignored: the position is a courtesy nothing depends on.
void rememberPosition(QPoint topLeft, const QString& keyPrefix, platform::settings::SettingsStore& store) noexcept;

// Shows a modal dialog (a QDialog) and remembers where it was when it closed; its result.
template <typename Dialog>
int execRememberingPosition(Dialog& dialog, const QString& keyPrefix, platform::settings::SettingsStore& store) {
  const int result = dialog.exec();
  rememberPosition(dialog.pos(), keyPrefix, store);
  return result;
}

}  // namespace zelmo::language
