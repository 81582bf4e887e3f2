// The rule text editor: a Scintilla editing component behind an adapter that speaks the rule
// text model (CR LF line breaks, positions in QString units), colours tokens in the user's
// colours, marks bad tokens and shows break marks in the margin.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QStringView>

#include <functional>
#include <vector>

// The colouring's types stay out of this header: the language library's grammar has a kind
// enumeration of its own, and users of the editor need neither.
namespace zelmo::language {
struct ColourSpan;
struct SetupSettings;
}

namespace zelmo::editor {

using Colouring = std::function<std::vector<language::ColourSpan>(QStringView)>;

struct TextRange {
  qsizetype start = 0;
  qsizetype length = 0;
};

class CodeEditor : public QsciScintilla {
  Q_OBJECT
 public:
  explicit CodeEditor(QWidget* parent = nullptr);

  // The text with CR LF line breaks. Setting it turns any other line break into CR LF, so a
  // line break always counts two positions.
  QString ruleText() const;
  void setRuleText(const QString& text);

  // Positions and ranges in units of ruleText().
  qsizetype caretPosition() const;
  void setCaretPosition(qsizetype position);
  TextRange selectionRange() const;  // an empty range at the caret when nothing is selected
  void selectRange(qsizetype start, qsizetype length);
  // Replaces a range; the editor's own undo history keeps it.
  void replaceRange(qsizetype start, qsizetype removed, const QString& inserted);

  // The colouring: without one the text stays plain. The colours and the font come from the
  // user's preferences.
  void setColouring(Colouring colouring);
  void applyPreferences(const language::SetupSettings& settings);
  void recolour();
  // The token kind painted at a position, as the number of language::TokenKind; its colour
  // and weight; whether it is marked bad.
  int kindAt(qsizetype position) const;
  QColor colourAt(qsizetype position) const;
  bool boldAt(qsizetype position) const;
  bool badAt(qsizetype position) const;

  // Lines (0-based) whose text holds a break mark.
  QList<int> breakMarkLines() const;

  // Finds the next occurrence from the caret, wrapping; selects it.
  bool findNext(const QString& text, bool caseSensitive);

  // The rule window sees every key first; a hook returning true takes the key from the editor.
  // The keys the hook handles itself (`ownKeys`) stay with the editor even where a command of
  // the main window has them as its shortcut; all other shortcuts go to their commands.
  void setKeyHook(std::function<bool(QKeyEvent*)> hook, std::function<bool(const QKeyEvent&)> ownKeys = {}) {
    keyHook_ = std::move(hook);
    ownKeys_ = std::move(ownKeys);
  }
  bool keepsKey(const QKeyEvent& event) const { return ownKeys_ && ownKeys_(event); }

 signals:
  // The text changed by the user or by code (not by colouring).
  void ruleTextChanged();
  void rightButtonReleased(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  long bytePosition(qsizetype position) const;
  qsizetype unitPosition(long bytes) const;
  void updateBreakMarks(const QString& text);

  Colouring colouring_;
  std::function<bool(QKeyEvent*)> keyHook_;
  std::function<bool(const QKeyEvent&)> ownKeys_;
  bool colourPending_ = false;
  bool writing_ = false;
};

}  // namespace zelmo::editor
