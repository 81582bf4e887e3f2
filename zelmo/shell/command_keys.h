// The shortcuts of the command table for the whole main window: a key that is a command's
// shortcut runs the command wherever the focus is, even where the focused widget would take the
// key for itself (the rule editor binds Ctrl+U and others to editing commands of its own). Only
// the keys a rule editor handles on purpose (F1, F7, F9, the clipboard keys) stay with it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QWidget;

namespace zelmo::shell {

class CommandKeys : public QObject {
 public:
  // Watches the key events of the application for the widgets inside `window`.
  CommandKeys(QWidget& window, QList<QKeySequence> shortcuts);
  ~CommandKeys() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QList<QKeySequence> shortcuts_;
};

}  // namespace zelmo::shell
