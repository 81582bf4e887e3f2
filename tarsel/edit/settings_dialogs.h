// The general settings dialog TFconfig (" Общие настройки") and the column sizes dialog TFrazm
// ("Размеры спецификаций"), thin views over SettingsEdit.
#pragma once

#include <QDialog>

#include <functional>

#include "tarsel/edit/settings_edit.h"

class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarsel {

class ProgramState;

// "Размеры спецификаций": eleven widths over the specification's heading. "Закрыть" (and the
// window's close box) writes soe into the running settings; "Отмена" leaves them.
class TFrazm : public QDialog {
  Q_OBJECT
 public:
  TFrazm(SettingsList& settings, QWidget* parent = nullptr);
  QLineEdit* Edit[kSoeFieldCount] = {};
  QPushButton* Bclose = nullptr;
  QPushButton* Bcancel = nullptr;
  // The widths as typed, joined by ";"; empty when a box holds no number (the user is told).
  QString typedSoe() const;
  // Writes soe when the widths are numbers; false keeps the window open.
  bool BcloseClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  SettingsList& settings_;
  bool written_ = false;
  bool cancelled_ = false;
};

class TFconfig : public QDialog {
  Q_OBJECT
 public:
  // acadFolder gives the running AutoCAD's program folder (nothing when AutoCAD is not there).
  TFconfig(ProgramState& state, std::function<std::optional<QString>()> acadFolder, QWidget* parent = nullptr);

  SettingsEdit& edit() { return edit_; }

  QComboBox* CBprec1 = nullptr;
  QComboBox* CBprec9 = nullptr;
  QComboBox* CBflat = nullptr;
  QComboBox* CBfont = nullptr;
  QLineEdit* Esize1 = nullptr;
  QLineEdit* Esize2 = nullptr;
  QCheckBox* CBhighlight = nullptr;
  QPushButton* Bhighlight = nullptr;
  QLabel* SThighlight = nullptr;
  QCheckBox* ChBprt = nullptr;
  QCheckBox* ChBplt = nullptr;
  QCheckBox* ChBmprole = nullptr;
  QCheckBox* CBaddmweld = nullptr;
  QLineEdit* Eweldproc = nullptr;
  QCheckBox* ChBmp1st = nullptr;
  QCheckBox* ChBbeams1st = nullptr;
  QCheckBox* ChBsortlength = nullptr;
  QCheckBox* ChBsortpos = nullptr;
  QCheckBox* CBsortkm = nullptr;
  QPushButton* Bok = nullptr;
  QPushButton* Bcancel = nullptr;
  QPushButton* Busedef = nullptr;
  QPushButton* Button1 = nullptr;

  // "ОК": applies the copy to the running program (not to spec.ini); false when a number is bad.
  bool BokClick();
  // "Использовать по умолчанию": saves the copy as spec.ini; the running program keeps its values.
  bool BusedefClick();
  // ">>": the column sizes dialog.
  void Button1Click();
  // A chosen colour for the highlighting (what "Цвет" does after the colour dialog).
  void setHighlightColour(const QColor& colour);

 private:
  void FormCreate(const std::function<std::optional<QString>()>& acadFolder);
  QCheckBox* flagBox(const QString& caption, const char* key);
  // A box for a number; one for a size (largestSize above 0) takes only sizes that can be drawn.
  QLineEdit* numberBox(const QString& label, const char* key, int largestSize = 0);
  bool checkNumbers();
  void showHighlightColour(const QColor& colour);

  ProgramState& state_;
  SettingsEdit edit_;
  std::vector<FontEntry> fonts_;
  bool warning_ = false;
};

}  // namespace tarsel
