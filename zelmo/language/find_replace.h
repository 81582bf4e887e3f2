// Find, find next, replace and replace all over the parts of the open rule windows: a
// case-insensitive substring search in the current part, all parts of the rule, or all open
// rules, with the search state kept between the commands.
#pragma once

#include "zelmo/language/text_edits.h"

#include <QString>
#include <functional>

namespace zelmo::language::find {

enum class Scope { CurrentPart = 0, AllParts = 1, AllRules = 2 };

struct FindState {
  QString searchText;            // "" = no search
  Scope scope = Scope::CurrentPart;
  QString ruleId;                // the rule in which the search began
  int partIndex = 0;             // the part in which it began or last matched
  qsizetype searchStart = -1;    // the offset of the last match; -1 = from the very beginning
  QString changeText;
};

// The open rule windows as the search sees them, in the ring order of the search: the
// complete-rule windows by slot, then the sub-rule windows. A sub-rule window has one part, 0.
class SearchSurface {
 public:
  virtual ~SearchSurface() = default;
  virtual int windowCount() const = 0;
  virtual int activeWindow() const = 0;  // -1: no rule window is active
  virtual bool isCompleteRule(int window) const = 0;
  virtual QString ruleId(int window) const = 0;
  virtual int currentPart(int window) const = 0;
  virtual QString partText(int window, int part) const = 0;
  virtual editing::Selection selection(int window, int part) const = 0;
  // Activates the window, brings the part to the front and selects the stretch there.
  virtual void select(int window, int part, qsizetype start, qsizetype length) = 0;
  // Replaces the selection of the part's editor.
  virtual void replaceSelection(int window, int part, const QString& text) = 0;
};

// The Find dialog: shows the state's search text and scope and lets the user change them;
// returns false when cancelled (the search text is then "").
using AskFind = std::function<bool(FindState&)>;

class Finder {
 public:
  Finder(SearchSurface& surface, FindState& state) : surface_(surface), state_(state) {}

  // Find Word: a new search from the selection (the selected text, found after itself) or from
  // the start of the part, after the Find dialog.
  void findWord(const AskFind& ask);
  // Next Word: goes on after the last match; in the current-part and all-parts scopes a move
  // to another rule or part restarts the search there through the Find dialog.
  void nextWord(const AskFind& ask);
  // Change String: a new search for the Change dialog, from the selection.
  void beginChange();
  // Replaces the selection of the search's part by the change text, whatever is selected (a
  // search is going on: the search text is not empty); returns whether it did.
  bool replaceSelection();
  // Replaces every occurrence in the scope, each search going on after the text just put in,
  // so a change text that contains the search text ends like any other; returns the count.
  int replaceAll();
  // Whether the editor of the search's part in the active window has a selection.
  bool hasSelection() const;

 private:
  struct Match {
    int window = -1;
    int part = 0;
    qsizetype offset = -1;
    bool found() const { return offset >= 0; }
  };
  // A new search in the active window's current part, for its selected text, which is found
  // again from `skip` characters into it; false when no rule window is active.
  bool startSearch(qsizetype skip);
  Match findIn(int window, int part, qsizetype from) const;
  Match cycleParts(int window, int fromPart, bool wrap) const;
  Match aroundTheRing(int window, int startPart, bool nextRulesFromFirstPart) const;
  void show(const Match& match);
  int partOf(int window) const;

  SearchSurface& surface_;
  FindState& state_;
};

// The Change dialog's behaviour over a Finder: its two boxes, remembered between openings,
// and whether Replace and Replace All may be pressed.
class ChangeSession {
 public:
  ChangeSession(Finder& finder, FindState& state, QString& rememberedFind, QString& rememberedChange);

  const QString& findText() const { return find_; }
  const QString& changeText() const { return state_.changeText; }
  bool replaceEnabled() const { return replaceEnabled_; }
  bool replaceAllEnabled() const { return replaceAllEnabled_; }

  // Opening: the boxes filled; without a search text, the find box is searched once.
  void open(const AskFind& ask);
  void editFind(const QString& text);
  void editChange(const QString& text);
  void next(const AskFind& ask);
  void replace(const AskFind& ask);
  int replaceAll();

 private:
  void remember();
  Finder& finder_;
  FindState& state_;
  QString& rememberedFind_;
  QString& rememberedChange_;
  QString find_;
  bool replaceEnabled_ = true;
  bool replaceAllEnabled_ = true;
};

}  // namespace zelmo::language::find
