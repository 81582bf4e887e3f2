// Run control of the debugger.
#include "zelmo/debugger/session.h"

#include "platform/db/db.h"

#include <algorithm>

namespace zelmo::debugger {

// Steps an engine through a listing and keeps enough history to walk back. start builds the
// listing and the initial state; the forward commands call rearm and then forwardStep, which lets
// rowStep execute the row at line_ and judges success by the engine's run flag. The backward
// commands go through stepBackOnce, which takes entries off history_. line_ is the next row to
// execute, while selected_ is only what the view shows. engine_ is constructed from s_, so s_ must
// stay declared before it.
DebugSession::DebugSession(Services services)
    : s_(std::move(services)), engine_(s_.ui, s_.messageText, s_.host) {}

void DebugSession::start(int mode, ActiveWindow window, const QString& ruleId) {
  // A refused start leaves nothing to step through: the listing is emptied first.
  listing_.clear();
  history_.clear();
  line_ = selected_ = markSelection_ = 0;
  engine_.running = false;
  s_.host.reset();
  try {
    engine_.signatures = s_.loadSignatures();
  } catch (const platform::db::DbError& error) {
    // The view is told before the message appears, so it already shows the emptied listing.
    s_.ui.listingChanged();
    s_.ui.error(s_.messageText(48) + ' ' + db_names::kZelmo + '\n' + error.message());
    return;
  }
  if (window == ActiveWindow::None) {
    s_.ui.listingChanged();
    return;
  }
  if (window != ActiveWindow::CompleteRule) {
    s_.ui.listingChanged();
    s_.ui.error(s_.messageText(45) + '\n' + s_.messageText(46));
    return;
  }
  static const char* kParts[] = {"P", "TPQ", "TPG", "TPS"};
  // A mode outside 0 to 3 falls to the nearest end: -1 gives "P", 7 gives "TPS".
  mode_ = QString::fromLatin1(kParts[std::clamp(mode, 0, 3)]);
  const ListingOptions options{s_.tab(), s_.tokenValid, s_.messageText};
  listing_ = buildListing(ruleId, mode_, s_.rules, s_.ui, options);
  for (ListingRow& row : listing_) row.mark = row.text.trimmed() == u"rBreak" ? QStringLiteral(">") : QString();
  // The reset must come before the copy, as initial_ is what a failing first row is rolled back
  // to.
  engine_.resetState();
  initial_ = engine_.state;
  // A rule that was not found leaves the listing empty, and then no run begins.
  engine_.running = !listing_.isEmpty();
  s_.ui.listingChanged();
  select(0);
  s_.ui.stacksChanged();
}

void DebugSession::select(int row) {
  selected_ = markSelection_ = row;
  s_.ui.currentRowChanged(row);
}

void DebugSession::restore(const StackState& state) {
  engine_.state = state;
  s_.ui.stacksChanged();
}

void DebugSession::rowStep() {
  const int r = line_;
  // Only the indentation goes: a quoted string keeps the blank after its closing quote.
  const QString& row = listing_[r].text;
  const QString text = row.mid(std::find_if(row.begin(), row.end(), [](QChar c) { return c != u' '; }) - row.begin());
  const QString& status = listing_[r].status;
  int next = r;
  if (text == u"fCT_IF") {
    // runIf and runElse return the row after which the run goes on, since line_ becomes next + 1
    // below.
    next = engine_.runIf(listing_, r);
  } else if (text == u"fCT_ELSE") {
    next = engine_.runElse(listing_, r);
  } else if (text == u"fCT_ENDIF") {
  } else if (mode_ == u"TPQ" && text == u"** End Q part **") {
    // The Q part's objects are dropped before part TPQ runs; its prompts stay.
    std::vector<StackRow> rows = engine_.state.statement.rows();
    std::erase_if(rows, [](const StackRow& row) { return row.type == u"ZS Object"; });
    engine_.state.statement = Stack::fromRows(rows);
    s_.ui.stacksChanged();
  } else if (mode_ == u"TPG" && text == u"** Start TPG part **") {
    engine_.state.statement.push({"Integer", "Order of row in table", {}});
    s_.ui.stacksChanged();
  } else {
    engine_.executeLine(text, status, ExecMode::Parsing);
  }
  if (engine_.running) {
    line_ = next + 1;
    // The executed row r is stored and not the next one, so that stepping back over a jump works:
    // if row 5 led on to row 10, the entry still says 5.
    history_.push_back({engine_.state, r});
  } else if (!history_.empty()) {
    // line_ stays where it is, so the failed row is tried again by the next forward step.
    restore(history_.back().state);
  } else {
    restore(initial_);
  }
}

DebugSession::Outcome DebugSession::forwardStep() {
  if (!engine_.running || interrupted_) return Outcome::Stopped;
  if (line_ >= listing_.size()) {
    s_.ui.information(s_.messageText(42));
    return Outcome::Done;
  }
  rowStep();
  if (!engine_.running) return Outcome::Stopped;
  // After the last row line_ equals the listing size, which is no valid row; the selection
  // therefore stays on the last one.
  if (line_ >= listing_.size()) {
    select(listing_.size() - 1);
    s_.ui.information(s_.messageText(42));
    return Outcome::Done;
  }
  select(line_);
  return Outcome::Moved;
}

void DebugSession::rearm() {
  interrupted_ = false;
  // The selected mark row only decides whether a stopped run may go on; execution continues at
  // line_, not at that row.
  if (markSelection_ > 0 && !listing_.isEmpty()) engine_.running = true;
}

void DebugSession::reportInterruption() {
  if (!engine_.running && !interrupted_) s_.ui.error(s_.messageText(44));
}

void DebugSession::step() {
  rearm();
  if (!engine_.running) return s_.ui.error(s_.messageText(44));
  forwardStep();
}

void DebugSession::tenSteps() {
  rearm();
  for (int k = 0; k < 10; ++k) {
    // Only Done leaves the loop. After a stopped step the remaining rounds return at once, as long
    // as the run stays stopped.
    if (forwardStep() == Outcome::Done) break;
    s_.ui.processEvents();
  }
  reportInterruption();
}

void DebugSession::runToMark() {
  rearm();
  for (;;) {
    const Outcome outcome = forwardStep();
    if (outcome != Outcome::Moved) break;
    s_.ui.processEvents();
    // Tested after the step, so a mark on the starting row does not hold the run there. The
    // interrupt flag comes first because a cancel may have emptied the listing, and the row lookup
    // would then be out of range.
    if (interrupted_ || !listing_[selected_].mark.isEmpty()) break;
  }
  reportInterruption();
}

void DebugSession::stepBackOnce() {
  // Stepping back also revives a run that a failing row has stopped.
  engine_.running = true;
  if (line_ < 2 || history_.empty()) {
    // The first step of a run cannot be undone.
    engine_.running = false;
    return;
  }
  line_ = history_.back().row;
  history_.pop_back();
  // The entry before the removed one holds the state in which the undone row started: after rows
  // 0, 1 and 2, one step back sets line_ to 2 and restores the state that row 1 left.
  restore(history_.empty() ? initial_ : history_.back().state);
  select(line_);
  s_.ui.processEvents();
}

void DebugSession::stepBack() {
  if (listing_.isEmpty()) return;
  stepBackOnce();
}

void DebugSession::backToMark() {
  if (listing_.isEmpty()) return;
  do {
    // At least one step is taken, so a mark on the current row is passed; at the start of the run
    // stepBackOnce clears the run flag and thereby ends the loop.
    stepBackOnce();
  } while (engine_.running && listing_[line_].mark.isEmpty());
}

void DebugSession::cancel() {
  engine_.running = false;
  listing_.clear();
  history_.clear();
  line_ = selected_ = markSelection_ = 0;
  s_.ui.listingChanged();
}

void DebugSession::toggleMark(int row) {
  if (row < 0 || row >= listing_.size()) return;
  listing_[row].mark = listing_[row].mark.isEmpty() ? QStringLiteral(">") : QString();
  s_.ui.listingChanged();
  // Shows the current row again after the refresh; it also sets markSelection_ back to that row.
  select(selected_);
}

}  // namespace zelmo::debugger
