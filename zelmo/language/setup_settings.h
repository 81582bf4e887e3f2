// The user's preferences: token colours, the bad-token style, the editor font, the layout of
// formatted text, the designer's value colours and four switches; kept in the settings store.
#pragma once

#include <QString>
#include <cstdint>

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::language {

// The settings-store application name of Zelmo.
inline const QString kSettingsApp = QStringLiteral("Zelmo");

struct SetupSettings {
  // Token colours, Windows colour values (red in the low byte).
  uint32_t functionColour = 255;
  uint32_t integerColour = 16711680;
  uint32_t doubleColour = 16776960;
  uint32_t stringColour = 65280;
  uint32_t promptColour = 65280;
  uint32_t classColour = 16711680;
  uint32_t commentColour = 0;
  uint32_t lengthColour = 16711680;
  // Style of a bad token.
  bool badBold = false;
  bool badItalic = false;
  bool badUnderline = true;
  bool badStrikethru = false;
  // The rule editors' font.
  QString fontName = QStringLiteral("MS Sans Serif");
  float fontSize = 10;
  bool fontItalic = false;
  bool fontBold = false;
  bool fontStrikethru = false;
  bool fontUnderline = false;
  // Formatted text: left margin and indent step, in blanks.
  int16_t margin = 2;
  int16_t tab = 4;
  // Designer colours of wrong and missing values.
  uint32_t designerWrongBack = 255;
  uint32_t designerMissingBack = 65280;
  uint32_t designerWrongText = 65535;
  uint32_t designerMissingText = 0;
  // Switches: 1 on, 0 off.
  int16_t ruleLastStart = 1;
  int16_t qForDesigner = 0;
  int16_t undoActive = 1;
  int16_t formating = 1;
};

namespace setup_load {
// Every field from the store; a missing key, or a value that does not read as its field's
// type, gives the field's default.
SetupSettings loadSetup(const platform::settings::SettingsStore& store);
// Every field to its key (colours and integers in decimal, booleans "True"/"False", the font
// size with "." as decimal separator).
void saveSetup(const SetupSettings& settings, platform::settings::SettingsStore& store);
}  // namespace setup_load

// The program-wide record, loaded when the main window loads.
SetupSettings& setupSettings();

}  // namespace zelmo::language
