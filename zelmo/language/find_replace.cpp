// The search over the open rule windows: parts cycled within a rule, rules cycled in a ring.
#include "zelmo/language/find_replace.h"

#include <QList>

namespace zelmo::language::find {

namespace {
constexpr int kParts = 10;
}

int Finder::partOf(int window) const { return surface_.isCompleteRule(window) ? surface_.currentPart(window) : 0; }

Finder::Match Finder::findIn(int window, int part, qsizetype from) const {
  const QString text = surface_.partText(window, part);
  from = std::max<qsizetype>(from, 0);
  if (state_.searchText.isEmpty() || from > text.size()) return {};
  return {window, part, text.indexOf(state_.searchText, from, Qt::CaseInsensitive)};
}

// The parts after fromPart, each from its start: with wrap all the way round to fromPart
// itself, without it up to the last part.
Finder::Match Finder::cycleParts(int window, int fromPart, bool wrap) const {
  if (!surface_.isCompleteRule(window)) return {};
  for (int k = fromPart + 1;; ++k) {
    if (k == kParts) {
      if (!wrap) return {};
      k = 0;
    }
    const Match match = findIn(window, k, 0);
    if (match.found() || k == fromPart) return match;
  }
}

// The windows after `window` in the ring, the window itself searched whole as the last step.
// A complete rule is searched from part 0, or from the part after startPart round to it.
Finder::Match Finder::aroundTheRing(int window, int startPart, bool nextRulesFromFirstPart) const {
  const int count = surface_.windowCount();
  for (int c = (window + 1) % count;; c = (c + 1) % count) {
    Match match;
    if (!surface_.isCompleteRule(c)) match = findIn(c, 0, 0);
    else if (nextRulesFromFirstPart) match = cycleParts(c, kParts - 1, true);
    else match = cycleParts(c, startPart, true);
    if (match.found() || c == window) return match;
  }
}

void Finder::show(const Match& match) {
  surface_.select(match.window, match.part, match.offset, state_.searchText.size());
  state_.partIndex = match.part;
  state_.searchStart = match.offset;
}

bool Finder::startSearch(qsizetype skip) {
  const int window = surface_.activeWindow();
  if (window < 0) return false;
  const int part = partOf(window);
  state_.searchStart = 0;
  state_.ruleId = surface_.ruleId(window);
  state_.partIndex = part;
  const editing::Selection selection = surface_.selection(window, part);
  if (selection.length > 0) {
    state_.searchText = surface_.partText(window, part).mid(selection.start, selection.length);
    state_.searchStart = selection.start + skip;
  } else {
    state_.searchText.clear();
  }
  return true;
}

void Finder::findWord(const AskFind& ask) {
  if (!startSearch(1)) return;  // not the selected occurrence again
  const int window = surface_.activeWindow();
  const int part = state_.partIndex;
  if (!ask(state_) || state_.searchText.isEmpty()) return;

  Match match = findIn(window, part, state_.searchStart);
  if (!match.found() && state_.scope != Scope::CurrentPart) match = cycleParts(window, part, true);
  if (!match.found() && state_.scope == Scope::AllRules) match = aroundTheRing(window, part, false);
  if (match.found()) show(match);
}

void Finder::nextWord(const AskFind& ask) {
  const int window = surface_.activeWindow();
  if (window < 0) return;
  const int part = partOf(window);
  const QString ruleId = surface_.ruleId(window);
  if (state_.scope != Scope::AllRules && (ruleId != state_.ruleId || part != state_.partIndex)) {
    state_.ruleId = ruleId;
    state_.partIndex = part;
    state_.searchStart = -1;
    if (!ask(state_)) return;
  }
  if (state_.searchText.isEmpty()) return;

  Match match;
  if (state_.scope == Scope::AllRules) {
    match = findIn(window, part, surface_.selection(window, part).start + 1);
    if (!match.found()) match = cycleParts(window, part, false);
    if (!match.found()) match = aroundTheRing(window, part, true);
  } else {
    match = findIn(window, part, state_.searchStart + 1);
    if (!match.found() && state_.scope == Scope::AllParts) match = cycleParts(window, part, true);
  }
  if (match.found()) {
    show(match);
    return;
  }
  state_.searchStart = -1;
  if (state_.scope == Scope::CurrentPart) surface_.select(window, part, surface_.selection(window, part).start, 0);
}

void Finder::beginChange() { startSearch(0); }

bool Finder::hasSelection() const {
  const int window = surface_.activeWindow();
  if (window < 0) return false;
  const int part = surface_.isCompleteRule(window) ? state_.partIndex : 0;
  return surface_.selection(window, part).length > 0;
}

bool Finder::replaceSelection() {
  const int window = surface_.activeWindow();
  if (window < 0 || state_.searchText.isEmpty()) return false;
  const int part = surface_.isCompleteRule(window) ? state_.partIndex : 0;
  const editing::Selection selection = surface_.selection(window, part);
  // Whatever is selected, also a selection the user made by hand.
  if (selection.length == 0) return false;
  surface_.replaceSelection(window, part, state_.changeText);
  return true;
}

int Finder::replaceAll() {
  const int active = surface_.activeWindow();
  if (active < 0 || state_.searchText.isEmpty()) return 0;
  QList<Match> places;  // the parts of the scope, each to be searched from its start
  auto addWindow = [&](int window) {
    if (!surface_.isCompleteRule(window)) places.append({window, 0, 0});
    else
      for (int k = 0; k < kParts; ++k) places.append({window, k, 0});
  };
  if (state_.scope == Scope::CurrentPart) places.append({active, partOf(active), 0});
  else if (state_.scope == Scope::AllParts) addWindow(active);
  else
    for (int w = 0; w < surface_.windowCount(); ++w) addWindow(w);

  int replaced = 0;
  for (const Match& place : places) {
    for (qsizetype from = 0;;) {
      const Match match = findIn(place.window, place.part, from);
      if (!match.found()) break;
      surface_.select(match.window, match.part, match.offset, state_.searchText.size());
      surface_.replaceSelection(match.window, match.part, state_.changeText);
      from = match.offset + state_.changeText.size();
      ++replaced;
    }
  }
  state_.searchStart = -1;
  return replaced;
}

// ---------------------------------------------------------------------------------------------

ChangeSession::ChangeSession(Finder& finder, FindState& state, QString& rememberedFind, QString& rememberedChange)
    : finder_(finder), state_(state), rememberedFind_(rememberedFind), rememberedChange_(rememberedChange) {}

void ChangeSession::open(const AskFind& ask) {
  const bool noSearch = state_.searchText.isEmpty();
  find_ = noSearch ? rememberedFind_ : state_.searchText;
  state_.changeText = rememberedChange_;
  replaceEnabled_ = replaceAllEnabled_ = true;
  if (noSearch) {
    state_.searchText = find_;
    finder_.nextWord(ask);
    replaceEnabled_ = replaceAllEnabled_ = finder_.hasSelection();
  }
}

void ChangeSession::editFind(const QString& text) {
  find_ = text;
  replaceEnabled_ = false;
}

void ChangeSession::editChange(const QString& text) { state_.changeText = text; }

void ChangeSession::remember() {
  rememberedFind_ = find_;
  rememberedChange_ = state_.changeText;
}

void ChangeSession::next(const AskFind& ask) {
  state_.searchText = find_;
  finder_.nextWord(ask);
  replaceEnabled_ = replaceAllEnabled_ = finder_.hasSelection();
  remember();
}

void ChangeSession::replace(const AskFind& ask) {
  finder_.replaceSelection();
  next(ask);
}

int ChangeSession::replaceAll() {
  state_.searchText = find_;
  const int count = finder_.replaceAll();
  // Nothing of the scope is left to replace: both stay off until the next search finds one.
  replaceEnabled_ = replaceAllEnabled_ = false;
  remember();
  return count;
}

}  // namespace zelmo::language::find
