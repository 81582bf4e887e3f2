// The dialogs' last positions in the settings store.
#include "zelmo/language/dialog_positions.h"

#include "platform/settings/settings.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language/twips.h"

namespace zelmo::language {

// Saves a dialog's top left corner, converted from pixels to twips, under the prefix plus "Left"
// and "Top". A std::exception from the store is swallowed; if saving Left throws, Top is not
// written.
void rememberPosition(QPoint topLeft, const QString& keyPrefix, platform::settings::SettingsStore& store) noexcept {
  try {
    store.saveSetting(kSettingsApp, QStringLiteral("Posicion"), keyPrefix + "Left",
                      QString::number(topLeft.x() * kTwipsPerPixel));
    store.saveSetting(kSettingsApp, QStringLiteral("Posicion"), keyPrefix + "Top",
                      QString::number(topLeft.y() * kTwipsPerPixel));
  } catch (const std::exception&) {}
}

}  // namespace zelmo::language
