// A drawing chooser of the main window ("Модель", "Рабочий чертеж"): its list is brought up to
// date with AutoCAD's drawings just before it opens, so that it shows the names the next
// command will use.
#pragma once

#include <QComboBox>

#include <functional>

namespace tarsel {

class DrawingChooser : public QComboBox {
 public:
  using QComboBox::QComboBox;

  // Runs before the list opens.
  std::function<void()> beforePopup;

  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

}  // namespace tarsel
