// The clipboard commands over line edits, text edits and registered kinds of text control.
#include "zelmo/language_ui/clipboard_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <vector>

namespace zelmo::language_ui {

namespace {

// Gives copy, cut and paste one view of different text widgets. Each command asks textControlOf
// for a short-lived adapter around the widget, reads the selection through it and, for cut and
// paste, edits through it. The adapters hold a plain pointer and do not own the widget.
class LineEditControl : public TextControl {
 public:
  explicit LineEditControl(QLineEdit* edit) : edit_(edit) {}
  QString selectedText() const override { return edit_->selectedText(); }
  void replaceSelectionAndSelect(const QString& text) override {
    // Read before the insert, which drops the selection. With 3 to 6 selected, inserting "ab"
    // leaves 3 to 5 selected.
    const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    edit_->insert(text);
    edit_->setSelection(start, static_cast<int>(text.size()));
  }
  void removeSelection() override { edit_->del(); }

 private:
  QLineEdit* edit_;
};

// Plain and rich text edits share the cursor interface.
template <typename Edit>
class TextEditControl : public TextControl {
 public:
  explicit TextEditControl(Edit* edit) : edit_(edit) {}
  QString selectedText() const override {
    // Qt separates paragraphs in a cursor's selected text with U+2029, which other programs would
    // not take as a line break.
    return edit_->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
  }
  void replaceSelectionAndSelect(const QString& text) override {
    QTextCursor cursor = edit_->textCursor();
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the new selection shows only once the cursor is set back.
    edit_->setTextCursor(cursor);
  }
  void removeSelection() override { edit_->textCursor().removeSelectedText(); }

 private:
  Edit* edit_;
};

// A local static is built on first use, so kinds can be registered even during static
// initialisation.
std::vector<std::function<std::unique_ptr<TextControl>(QWidget*)>>& adapters() {
  static std::vector<std::function<std::unique_ptr<TextControl>(QWidget*)>> list;
  return list;
}

}  // namespace

void addTextControlKind(std::function<std::unique_ptr<TextControl>(QWidget*)> adapter) {
  adapters().push_back(std::move(adapter));
}

std::unique_ptr<TextControl> textControlOf(QWidget* widget) {
  if (!widget) return nullptr;
  // Registered kinds are asked first, in order of registration, so one can claim a widget that
  // also derives from a Qt text edit. An adapter declines by returning null.
  for (const auto& adapter : adapters())
    if (auto control = adapter(widget)) return control;
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return std::make_unique<LineEditControl>(line);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return std::make_unique<TextEditControl<QPlainTextEdit>>(plain);
  if (auto* rich = qobject_cast<QTextEdit*>(widget)) return std::make_unique<TextEditControl<QTextEdit>>(rich);
  return nullptr;
}

bool copyText(QWidget* widget) {
  const auto control = textControlOf(widget);
  if (!control) return false;
  const QString selected = control->selectedText();
  if (selected.isEmpty()) return false;
  QApplication::clipboard()->setText(selected);
  return true;
}

bool cutText(QWidget* widget) {
  const auto control = textControlOf(widget);
  if (!control) return false;
  const QString selected = control->selectedText();
  if (selected.isEmpty()) return false;
  QApplication::clipboard()->setText(selected);
  // The check above must stay: without a selection, QLineEdit::del() would delete the character
  // after the caret.
  control->removeSelection();
  return true;
}

bool pasteText(QWidget* widget) {
  const auto control = textControlOf(widget);
  if (!control) return false;
  const QString text = QApplication::clipboard()->text();
  // With a selection, an empty clipboard text still goes through and the selection is replaced by
  // nothing.
  if (text.isEmpty() && control->selectedText().isEmpty()) return false;
  control->replaceSelectionAndSelect(text);
  return true;
}

}  // namespace zelmo::language_ui
