// Cut, Copy and Paste through the system clipboard on whatever text control has the focus in
// the active rule window: its part editor, or a text box such as the version box.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace zelmo::language_ui {

// The selection of a text control, as the clipboard commands need it.
class TextControl {
 public:
  virtual ~TextControl() = default;
  virtual QString selectedText() const = 0;
  // Replaces the selection (inserts at the caret when there is none) and selects what was put in.
  virtual void replaceSelectionAndSelect(const QString& text) = 0;
  virtual void removeSelection() = 0;
};

// The text side of a widget: line edits and plain or rich text edits are known; other kinds
// (the code editor) are added with addTextControlKind. nullptr for a widget that holds no text.
std::unique_ptr<TextControl> textControlOf(QWidget* widget);
void addTextControlKind(std::function<std::unique_ptr<TextControl>(QWidget*)> adapter);

// Copy: the selected text onto the clipboard; nothing without a selection. Returns whether it
// copied.
bool copyText(QWidget* control);
// Cut: the selected text onto the clipboard and out of the control; without a selection
// nothing happens and the clipboard keeps what it held. Returns whether the text changed.
bool cutText(QWidget* control);
// Paste: the clipboard text in place of the selection, then selected; the clipboard keeps what
// it held. Returns whether the text changed.
bool pasteText(QWidget* control);

}  // namespace zelmo::language_ui
