// Answers the next modal dialog of a widget test: once the dialog named so is shown, `act`
// runs on it (for example a click on one of its buttons by object name).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testing_support {

inline void whenModalShown(const QString& dialogName, std::function<void(QWidget&)> act, int triesLeft = 200) {
  QTimer::singleShot(5, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == dialogName) act(*modal);
    else if (triesLeft > 0) whenModalShown(dialogName, act, triesLeft - 1);
  });
}

// Clicks the button of that name in the next dialog named dialogName.
inline void clickInNextModal(const QString& dialogName, const QString& buttonName) {
  whenModalShown(dialogName, [buttonName](QWidget& dialog) {
    if (auto* button = dialog.findChild<QAbstractButton*>(buttonName)) button->click();
  });
}

}  // namespace testing_support
