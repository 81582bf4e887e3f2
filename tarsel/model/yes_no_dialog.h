// The question form TDyesno: a centred text with "Да" and "Нет" (or a single "OK"), as wide
// as its text needs.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarsel {

// Geometry of the question form for a text of labelWidth pixels.
struct YesNoLayout {
  int formWidth = 230;
  int yesX = 0;
  int noX = 0;  // "Нет", 74 to the right of "Да"; unused in the single-button layout
};
YesNoLayout yesNoLayout(int labelWidth, bool singleButton, int buttonWidth = 69);

class TDyesno : public QDialog {
  Q_OBJECT
 public:
  // defaultButton -1: single "OK"; 1: "Да" focused; any other value: "Нет" focused.
  TDyesno(const QString& caption, const QString& text, int defaultButton, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;  // "Да" (6), or "OK" alone
  QPushButton* Button2 = nullptr;  // "Нет" (7), the cancel button
};

}  // namespace tarsel
