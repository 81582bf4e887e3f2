// Find and replace over a fake set of rule windows.
#include "zelmo/language/find_replace.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language::find {
namespace {

using editing::Selection;

// Windows in ring order; a complete rule has ten parts, a sub rule one.
class FakeWindows : public SearchSurface {
 public:
  // The fields after parts have defaults, so the add methods can build a window from three values:
  // it starts in part 0 with nothing selected.
  struct Window {
    bool complete;
    QString id;
    QStringList parts;
    int current = 0;
    // Ten entries for a sub rule too, of which its single part uses the first. The parentheses
    // give the number of entries.
    QList<Selection> selections = QList<Selection>(10);
  };
  QList<Window> windows;
  int active = 0;

  // Takes the parts by value because it pads them with empty texts up to ten. A test names just
  // the parts it needs, and no more than ten, as there are only ten selections.
  void addComplete(const QString& id, QStringList parts) {
    while (parts.size() < 10) parts.append(QString());
    windows.append({true, id, parts});
  }
  void addSub(const QString& id, const QString& text) { windows.append({false, id, {text}}); }
  // Where the selection of the active window's current part stands, as "window/part/start+length".
  QString shown() const {
    // Reads the state that select() and replaceSelection() leave behind, so one string tells which
    // window, part and characters the finder ended on.
    const Window& w = windows[active];
    const Selection s = w.selections[w.current];
    return QStringLiteral("%1/%2/%3+%4").arg(active).arg(w.current).arg(s.start).arg(s.length);
  }

  int windowCount() const override { return windows.size(); }
  int activeWindow() const override { return active; }
  bool isCompleteRule(int w) const override { return windows[w].complete; }
  QString ruleId(int w) const override { return windows[w].id; }
  int currentPart(int w) const override { return windows[w].current; }
  QString partText(int w, int p) const override { return windows[w].parts[p]; }
  Selection selection(int w, int p) const override { return windows[w].selections[p]; }
  // A selection also makes its window active and its part current. A search that moves to another
  // part or window therefore takes the "current" position along, and the next search goes on from
  // there.
  void select(int w, int p, qsizetype start, qsizetype length) override {
    active = w;
    windows[w].current = p;
    windows[w].selections[p] = {start, length};
  }
  // The text is replaced first, while s still holds the old range. Then the selection collapses to
  // a caret behind the new text: replacing 3+4 by "fNew" leaves 7+0.
  void replaceSelection(int w, int p, const QString& text) override {
    Selection& s = windows[w].selections[p];
    windows[w].parts[p].replace(s.start, s.length, text);
    s = {s.start + text.size(), 0};
  }
};

// The Find dialog answering with a text and a scope.
AskFind answer(const QString& text, Scope scope = Scope::CurrentPart, int* asked = nullptr) {
  // Captures by copy, so the texts outlive the call to answer(), but asked stays a pointer to the
  // test's counter, which must outlive the callback. Returning true stands for OK.
  return [=](FindState& state) {
    if (asked) ++*asked;
    state.searchText = text;
    state.scope = scope;
    return true;
  };
}

// The callback leaves the state alone and accepts only a non-empty text, so the search runs only
// if findWord() has already put the selected "fAB" there. The matches at 7 and 11 differ from it
// in case.
TEST(FindWord, FindsTheNextOccurrenceAfterTheSelectedOne) {
  FakeWindows f;
  f.addComplete("R1", {"fAB i1 fab fAb"});
  f.windows[0].selections[0] = {0, 3};
  FindState state;
  Finder finder(f, state);
  finder.findWord([](FindState& s) { return !s.searchText.isEmpty(); });  // OK with the selected text
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/7+3"));
  finder.nextWord(answer("unused"));
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/11+3"));
}

// With nothing selected the search begins at the start of the part. It finds "abc" inside "xabcx"
// at 1, then "ABC" at 6.
TEST(FindWord, IgnoresCaseAndWordBounds) {
  FakeWindows f;
  f.addSub("S", "xabcx ABC");
  FindState state;
  Finder finder(f, state);
  finder.findWord(answer("abc"));
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/1+3"));
  finder.nextWord(answer("unused"));
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/6+3"));
}

// nextWord() goes on without a question only while the current part is the one last searched. The
// counter shows this: 1 for the first search, 2 after the test moves to part 1 by hand, and still
// 2 for the two searches that follow there.
TEST(NextWord, AskForTheTextWhenMovedToAnotherPart) {
  FakeWindows f;
  f.addComplete("R1", {"i1 fA", "i1 fB i1"});
  FindState state;
  Finder finder(f, state);
  int asked = 0;
  finder.nextWord(answer("i1", Scope::CurrentPart, &asked));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/0+2"));
  f.windows[0].current = 1;
  finder.nextWord(answer("i1", Scope::CurrentPart, &asked));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(f.shown(), QStringLiteral("0/1/0+2"));
  finder.nextWord(answer("i1", Scope::CurrentPart, &asked));
  EXPECT_EQ(f.shown(), QStringLiteral("0/1/6+2"));
  finder.nextWord(answer("i1", Scope::CurrentPart, &asked));  // none further: the selection collapses
  EXPECT_EQ(f.shown(), QStringLiteral("0/1/6+0"));
  // A failed search resets the start to -1, besides collapsing the selection at 6 to length 0.
  EXPECT_EQ(state.searchStart, -1);
  EXPECT_EQ(asked, 2);
}

// The search starts behind the selection at 3 in part 1, so the fX at 0 of that part is not met at
// once. Part 3 comes first with a match at 3, and only after going round the parts is the start of
// part 1 searched.
TEST(FindWord, AllPartsFindsAnEarlierOccurrenceInTheCurrentPartLast) {
  FakeWindows f;
  f.addComplete("R1", {"x", "fX i1 y", "", "zz fX"});
  f.windows[0].current = 1;
  f.windows[0].selections[1] = {3, 2};  // "i1"
  FindState state;
  Finder finder(f, state);
  finder.findWord(answer("fX", Scope::AllParts));
  EXPECT_EQ(f.shown(), QStringLiteral("0/3/3+2"));
  finder.nextWord(answer("unused"));  // the part changed with the match: no question
  EXPECT_EQ(f.shown(), QStringLiteral("0/1/0+2"));
}

// From window 1 the order is 2, then 0, then 1. The first search passes "b" and stops in part 2 of
// window 2, at 1 because of the leading f.
TEST(FindWord, AllRulesGoesRoundTheRing) {
  FakeWindows f;
  f.addComplete("R1", {"a"});
  f.addSub("S1", "b");
  f.addComplete("R2", {"", "", "fNeedle"});
  f.active = 1;
  FindState state;
  Finder finder(f, state);
  finder.findWord(answer("needle", Scope::AllRules));
  EXPECT_EQ(f.shown(), QStringLiteral("2/2/1+6"));
  // The sub rule gets its match only now, so the second search has to pass window 0, which holds
  // none, to reach it.
  f.windows[1].parts[0] = "needle";
  finder.nextWord(answer("unused"));
  EXPECT_EQ(f.shown(), QStringLiteral("1/0/0+6"));  // past the end of the ring, round to the sub rule
}

// The result tells whether anything was selected, not whether it matched the search text. With
// length 0 the call returns false.
TEST(ReplaceSelection, WhateverIsSelected) {
  FakeWindows f;
  f.addSub("S", "i1 fOld i2");
  FindState state;
  state.searchText = "fold";
  state.changeText = "fNew";
  Finder finder(f, state);
  EXPECT_FALSE(finder.replaceSelection());  // nothing selected
  f.windows[0].selections[0] = {3, 4};
  EXPECT_TRUE(finder.replaceSelection());
  EXPECT_EQ(f.windows[0].parts[0], QStringLiteral("i1 fNew i2"));
  f.windows[0].selections[0] = {0, 2};  // selected by hand: not what is searched, replaced all the same
  EXPECT_TRUE(finder.replaceSelection());
  EXPECT_EQ(f.windows[0].parts[0], QStringLiteral("fNew fNew i2"));
}

// One run of replaceAll() over two windows, a complete rule and a sub rule, so that each scope
// shows both what it changes and what it must leave alone.
struct ReplaceAllCase {
  const char* name;
  Scope scope;
  const char* search;
  const char* change;
  QStringList parts;   // of the active complete rule, current part 0
  QString subRule;     // a second window
  QStringList result;  // parts, then the sub rule
  // The expected return value: replacements summed over the whole scope, not the number of parts
  // or windows changed.
  int count;
};

class ReplaceAllTable : public ::testing::TestWithParam<ReplaceAllCase> {};

// The search works on the stored state alone; no dialog callback is involved.
TEST_P(ReplaceAllTable, ReplacesEveryOccurrenceOnce) {
  const ReplaceAllCase& c = GetParam();
  FakeWindows f;
  f.addComplete("R", c.parts);
  f.addSub("S", c.subRule);
  FindState state;
  state.searchText = c.search;
  state.scope = c.scope;
  state.changeText = c.change;
  Finder finder(f, state);
  EXPECT_EQ(finder.replaceAll(), c.count);
  // Cuts off the empty parts that addComplete() added, so a case lists only the parts it gave.
  QStringList texts = f.windows[0].parts.mid(0, c.parts.size());
  texts.append(f.windows[1].parts[0]);
  EXPECT_EQ(texts, c.result);
}

// Replaced text must not be searched again. "i1" to "i1 i1" gives 2 replacements and ends, and
// "ii11" contains "i1" at 1, yet going round the ring gives just 3. An empty change text leaves
// the position where it was, so "xxx" takes three replacements at 0.
INSTANTIATE_TEST_SUITE_P(
    Scopes, ReplaceAllTable,
    ::testing::Values(
        ReplaceAllCase{"ChangeContainsSearch", Scope::CurrentPart, "i1", "i1 i1", {"i1 fA i1", "i1"}, "i1",
                       {"i1 i1 fA i1 i1", "i1", "i1"}, 2},
        ReplaceAllCase{"CaseIgnored", Scope::CurrentPart, "fa", "fB", {"fA FA fa"}, "", {"fB fB fB", ""}, 3},
        ReplaceAllCase{"EmptyChange", Scope::CurrentPart, "x", "", {"xxx"}, "", {"", ""}, 3},
        ReplaceAllCase{"AllParts", Scope::AllParts, "i1", "i2", {"i1", "", "i1 i1"}, "i1", {"i2", "", "i2 i2", "i1"}, 3},
        ReplaceAllCase{"AllRules", Scope::AllRules, "i1", "ii11", {"i1"}, "i1 i1", {"ii11", "ii11 ii11"}, 3}),
    [](const ::testing::TestParamInfo<ReplaceAllCase>& info) { return std::string(info.param.name); });

// Follows one session through open, replace, edit and replace all, where each step builds on the
// text and selection left by the one before.
TEST(ChangeSession, OpensWithTheRememberedTextsAndSearchesThem) {
  FakeWindows f;
  f.addSub("S", "i1 fOld fOld");
  FindState state;
  QString rememberedFind = "fold", rememberedChange = "fNew";
  Finder finder(f, state);
  finder.beginChange();
  // The session writes the find text back into rememberedFind, as the check after next() shows, so
  // both strings must outlive it.
  ChangeSession session(finder, state, rememberedFind, rememberedChange);
  session.open(answer("fold"));
  EXPECT_EQ(session.findText(), QStringLiteral("fold"));
  EXPECT_TRUE(session.replaceEnabled());
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/3+4"));
  // Replaces the selected match and moves straight to the next one: "fNew" is as long as "fOld",
  // so the second fOld is still at 8.
  session.replace(answer("unused"));
  EXPECT_EQ(f.windows[0].parts[0], QStringLiteral("i1 fNew fOld"));
  EXPECT_EQ(f.shown(), QStringLiteral("0/0/8+4"));
  // The selection at 8 still holds fOld, which is no longer the text searched for, so Replace goes
  // off. It stays off after next(), because "zzz" is not found.
  session.editFind("zzz");
  EXPECT_FALSE(session.replaceEnabled());
  session.next(answer("unused"));
  EXPECT_FALSE(session.replaceEnabled());
  EXPECT_EQ(rememberedFind, QStringLiteral("zzz"));
  // Replace All of a text that the change text contains ends, with both buttons off.
  session.editFind("fOld");
  // The remaining fOld becomes fOldX, which contains the search text again. The count of 1 proves
  // that the pass does not return to it.
  session.editChange("fOldX");
  EXPECT_EQ(session.replaceAll(), 1);
  EXPECT_EQ(f.windows[0].parts[0], QStringLiteral("i1 fNew fOldX"));
  EXPECT_FALSE(session.replaceEnabled() || session.replaceAllEnabled());
}

}  // namespace
}  // namespace zelmo::language::find
