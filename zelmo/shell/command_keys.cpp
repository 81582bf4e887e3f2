// Giving the command shortcuts precedence over the focused widget's own key bindings.
#include "zelmo/shell/command_keys.h"

#include "zelmo/editor/code_editor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zelmo::shell {

CommandKeys::CommandKeys(QWidget& window, QList<QKeySequence> shortcuts)
    : QObject(&window), window_(window), shortcuts_(std::move(shortcuts)) {
  QCoreApplication::instance()->installEventFilter(this);
}

CommandKeys::~CommandKeys() { QCoreApplication::instance()->removeEventFilter(this); }

// Before a key press, Qt asks the focused widget whether it overrides the shortcuts; a widget
// that answers yes keeps the key. Withholding the question from it lets the shortcut run.
bool CommandKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!shortcuts_.contains(QKeySequence(key->keyCombination()))) return false;
  if (const auto* editor = qobject_cast<editor::CodeEditor*>(widget); editor && editor->keepsKey(*key)) return false;
  return true;
}

}  // namespace zelmo::shell
