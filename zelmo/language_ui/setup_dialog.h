// The Setup dialog: every preference of the settings record on four tabs, four switches, OK
// and Cancel. It edits a copy; OK writes the copy to the record and the store and asks for
// the open rules to be formatted again when their look changed.
#pragma once

#include "zelmo/language/setup_model.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::language_ui {

// Windows colour values (red in the low byte) and Qt colours.
QColor toQColor(uint32_t windowsColour);
uint32_t toWindowsColour(const QColor& colour);

// What the dialog needs from around it.
struct SetupDialogServices {
  std::function<QString(int)> caption;  // CaptionTexts by number
  std::function<QString(int)> message;  // MessageTexts by number
  // The colour and font pickers (the platform's dialogs unless replaced); nullopt = cancelled.
  std::function<std::optional<QColor>(const QColor& initial, const QString& title)> pickColour;
  std::function<std::optional<QFont>(const QFont& initial)> pickFont;
  // Formats every open rule window again; called by OK when the look changed.
  std::function<void()> reformatOpenRules;
};

class SetupDialog : public QDialog {
  Q_OBJECT
 public:
  SetupDialog(language::SetupSettings& record, platform::settings::SettingsStore& store, SetupDialogServices services,
              QWidget* parent = nullptr);

  const language::SetupModel& model() const { return model_; }

 protected:
  void done(int result) override;

 private:
  using ColourField = uint32_t language::SetupSettings::*;
  // A sample label drawn in a text colour and, for the designer samples, a back colour.
  struct Sample {
    QLabel* label;
    ColourField text;
    ColourField back;
  };
  QWidget* tokenColourTab();
  QWidget* badStyleTab();
  QWidget* designerTab();
  QWidget* formatTab();
  QWidget* switches();
  QPushButton* colourButton(int caption, ColourField field, const QString& title);
  QLabel* sample(const QString& text, ColourField textColour, ColourField backColour = nullptr);
  void showSamples();
  void showBadStyleSample();
  void showFont();
  QFont editorFont() const;
  void accept() override;

  language::SetupSettings& record_;
  platform::settings::SettingsStore& store_;
  SetupDialogServices services_;
  language::SetupModel model_;
  QColor lastPicked_ = Qt::black;  // the colour picker opens with the colour it last gave
  QList<Sample> samples_;
  QLabel* badSample_ = nullptr;
  QLineEdit* fontBox_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zelmo::language_ui
