// The language tools at work in the rule windows: every part editor coloured and checked as the
// user types, formatting by the preferences, break marks and comments, the clipboard, find and
// replace, undo snapshots and the comparison with the stored rule.
#pragma once

#include "zelmo/editor/rule_window.h"
#include "zelmo/language/find_replace.h"
#include "zelmo/language/token_checks.h"
#include "zelmo/language/undo_snapshots.h"

#include <QObject>
#include <memory>

class QMdiArea;

namespace zelmo::shell {
class RuleWindows;
struct ZelmoContext;
}  // namespace zelmo::shell
namespace platform::settings {
class SettingsStore;
}

namespace zelmo::language_ui {

class RuleWindowSearch;

class RuleWindowTools : public QObject {
 public:
  RuleWindowTools(shell::RuleWindows& windows, QMdiArea& mdi, shell::ZelmoContext& context, QWidget& mainWidget);
  ~RuleWindowTools() override;

  // Formats a window's parts (all or the current one) by the preferences, the caret kept after
  // its word; the prompt table is read afresh.
  void formatWindow(editor::RuleWindow& window, bool currentPartOnly);
  // Every open rule window, all parts, the editors' font and colours from the preferences.
  void reformatOpenRules();
  // The lists and prompts the checks use, read again when the databases changed during the run;
  // the open windows are coloured and checked with them.
  void rereadReferences();

  void breakMarks(editor::RuleWindow& window, int part, editor::KeyMode mode);
  void comments(editor::RuleWindow& window, int part, editor::KeyMode mode);
  // Cut, Copy or Paste on the control that has the focus in the active rule window.
  void clipboard(editor::ClipboardAction action);

  void saveSnapshot(editor::RuleWindow& window, int part);
  void restoreSnapshot();
  void deleteSnapshots(const QString& ruleId);
  void followRename(editor::RuleWindow& window, const QString& oldId);

  void findWord();
  void nextWord();
  void changeString();

  // The active window's rule beside its stored copy.
  void compareWithStored();

 private:
  // Colours the window's editors with the checks and takes the first snapshot of its parts.
  void joinWindow(editor::RuleWindow& window);
  void colourEditors(editor::RuleWindow& window);
  // The function name at the caret in the library's spelling.
  void respellTypedWord(editor::CodeEditor& editor, const QString& partName);
  void readPrompts();
  // Colouring with the checks of a part, as the part editors colour.
  editor::Colouring checkedColouring(const QString& partName);
  language::find::AskFind askFind();
  editor::RuleWindow* activeWindow() const;
  int partOf(const editor::RuleWindow& window) const;

  shell::RuleWindows& windows_;
  QMdiArea& mdi_;
  shell::ZelmoContext& context_;
  QWidget& mainWidget_;
  language::CheckLists lists_;
  std::unique_ptr<language::PromptCatalogue> prompts_;
  std::unique_ptr<language::TokenChecker> checker_;
  language::UndoSnapshots undo_;
  QStringList failedSnapshots_;  // "<rule>/<part>": reported once, no more snapshots there
  language::find::FindState find_;
  QString rememberedFind_, changeFind_, changeChange_;
  std::unique_ptr<RuleWindowSearch> search_;
};

}  // namespace zelmo::language_ui
