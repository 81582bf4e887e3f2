// The rule windows: a complete-rule window with the ten part editors on ten tabs, the version
// and the picture key, and a sub-rule window with the one part P. They mark themselves
// modified, hand their keys to the services in a fixed order and ask before they close.
#pragma once

#include "zelmo/editor/code_editor.h"

#include <QByteArray>
#include <QIcon>
#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zelmo::editor {

enum class WindowKind { Complete, Sub };  // a complete-rule window also shows empty rules

// What a window shows besides its text; one record per slot.
struct RuleWindowState {
  bool isFree = false;
  QString authorName;
  QString authorText;
  QString jointName;
  QString contents;
  QString jointName2nd;
  QString ruleId;
  // The rule as the rule database held it when the window last read or saved it (its stamp, a
  // digest; empty for none), so that a save can tell another program's change.
  QByteArray storedStamp = {};
};

class RuleWindow;

enum class KeyMode { Set = 0, Remove = 1 };
enum class ClipboardAction { Copy, Cut, Paste };

// What the windows call; every member may be empty (the key then does nothing, the clipboard
// keys use the editor's own clipboard, a close goes ahead).
struct RuleWindowServices {
  std::function<void(RuleWindow&, int part)> saveUndoSnapshot;
  // Told after the window's rule took another name (its first save, Save As, Rename).
  std::function<void(RuleWindow&, const QString& oldId)> renamed;
  std::function<bool()> undoActive;
  std::function<void(const QString& functionName)> functionHelp;
  std::function<void(RuleWindow&, int part, KeyMode)> breakMarks;
  std::function<void(RuleWindow&, int part, KeyMode)> comments;
  std::function<void(RuleWindow&, ClipboardAction)> clipboard;
  // Asked before the window closes; false keeps it open.
  std::function<bool(RuleWindow&)> mayClose;
  std::function<void(RuleWindow&)> closed;
  std::function<void(RuleWindow&)> activated;
  std::function<void(const QPoint&)> textMenu;
};

class RuleWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPartCount = 10;
  static const std::array<QString, kPartCount>& partNames();  // P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF

  RuleWindow(WindowKind kind, int slot, const RuleWindowServices& services, QWidget* parent = nullptr);

  WindowKind kind() const { return kind_; }
  int slot() const { return slot_; }
  // "C. Rule : " or "SubRule : " and the id; the id of a window never named is "UntitledC" or
  // "UntitledS" and the slot, and neverNamed() tells it apart from a rule of that name.
  QString caption() const;
  QString ruleId() const { return ruleId_; }
  QString category() const { return category_; }
  bool neverNamed() const { return neverNamed_; }
  void showRule(const QString& id, const QString& category);
  void showUntitled();
  // Another category for the rule shown, named or not.
  void setCategory(const QString& category) { category_ = category; }
  static QString captionPrefix(WindowKind kind);

  int partCount() const { return kind_ == WindowKind::Complete ? kPartCount : 1; }
  CodeEditor* editor(int part) const { return editors_[part]; }
  int currentPart() const;
  void setCurrentPart(int part);
  CodeEditor* currentEditor() const { return editor(currentPart()); }
  QLineEdit* versionBox() const { return version_; }    // complete-rule windows only
  QLineEdit* bitmapKeyBox() const { return bitmapKey_; }
  QPushButton* bitmapKeyButton() const { return bitmapButton_; }
  QTabWidget* partTabs() const { return tabs_; }

  // Modified marks: one per editor, and the version and picture-key boxes.
  bool isModified() const;
  bool partsModified() const;
  bool partModified(int part) const { return partMarks_[part]; }
  void markPartModified(int part);
  void markSaved();
  QIcon icon() const;

  // While false, text changes mark nothing (code is writing the text).
  void setLiveChanges(bool on) { liveChanges_ = on; }
  bool liveChanges() const { return liveChanges_; }
  // Writes a part's text without marking the window.
  void writePart(int part, const QString& text);

  // Set by the cut and paste commands: an undo snapshot is due before the next key.
  void setUndoPending(int part) { undoPending_[part] = true; }

  // Whether a close may go ahead; the window's close event asks the same.
  bool askClose();

 signals:
  void modifiedChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool handleKey(int part, QKeyEvent* event);
  static bool isOwnKey(const QKeyEvent& event);
  void updateTitleAndIcon();
  CodeEditor* makeEditor(int part);

  WindowKind kind_;
  int slot_;
  const RuleWindowServices& services_;
  QString ruleId_;
  QString category_;
  bool neverNamed_ = true;
  std::array<CodeEditor*, kPartCount> editors_{};
  std::array<bool, kPartCount> partMarks_{};
  std::array<bool, kPartCount> undoPending_{};
  bool versionMark_ = false;
  bool bitmapKeyMark_ = false;
  bool liveChanges_ = true;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* version_ = nullptr;
  QLineEdit* bitmapKey_ = nullptr;
  QPushButton* bitmapButton_ = nullptr;
};

// The text of the word at a position: the run of non-blank characters around it, empty when
// the position stands between words.
QString wordAt(QStringView text, qsizetype position);

}  // namespace zelmo::editor
