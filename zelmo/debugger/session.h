// The debugger's run control: starting a run on a complete rule in one of four modes, one
// step, ten steps, running to the next break mark, one step back, back to the mark, cancel.
// Every successful step keeps a snapshot of the stacks, so a failing row is undone at once
// and the user can walk back.
#pragma once

#include "zelmo/debugger/engine.h"
#include "zelmo/debugger/listing.h"

#include <QList>
#include <vector>

namespace zelmo::debugger {

// The active child window as the start sees it.
enum class ActiveWindow { None, CompleteRule, Other };

// The state after one successful step: the stacks, table and key, and the row it executed.
struct DebugSnapshot {
  StackState state;
  int row = 0;
};

class DebugSession {
 public:
  struct Services {
    DebugUi& ui;
    MessageTextLookup messageText;
    HostLookups& host;
    RuleSource& rules;
    std::function<bool(const QString& token)> tokenValid;
    std::function<int()> tab;  // indentation unit of the listing
    // Reads the signature tables for a new run; throws platform::db::DbError.
    std::function<SignatureTables()> loadSignatures;
  };

  explicit DebugSession(Services services);

  // Mode 0..3 gives part "P", "TPQ", "TPG", "TPS". ruleId is the active complete rule's id.
  void start(int mode, ActiveWindow window, const QString& ruleId = {});
  void step();
  void tenSteps();
  void runToMark();
  void stepBack();
  void backToMark();
  void cancel();
  // Ends the forward command that is running (from inside one of its questions) quietly: the
  // run stops where it is, without the interruption message. Cancel follows it.
  void interrupt() { interrupted_ = true; }

  // The break mark of a row toggles between ">" and "" (a double click on the mark list).
  void toggleMark(int row);
  // The user selected a row of the mark list: a stopped run is armed again by the next
  // forward step when that row is not the first.
  void selectMarkRow(int row) { markSelection_ = row; }

  const QList<ListingRow>& listing() const { return listing_; }
  const QString& mode() const { return mode_; }
  int currentRow() const { return selected_; }
  bool running() const { return engine_.running; }
  bool started() const { return !listing_.isEmpty(); }
  const std::vector<DebugSnapshot>& history() const { return history_; }
  Engine& engine() { return engine_; }
  const Engine& engine() const { return engine_; }

 private:
  enum class Outcome { Done, Stopped, Moved };
  void rowStep();
  Outcome forwardStep();
  void rearm();
  void reportInterruption();
  void select(int row);
  void restore(const StackState& state);
  void stepBackOnce();

  Services s_;
  Engine engine_;
  QList<ListingRow> listing_;
  QString mode_;
  int line_ = 0;       // the next row to execute (0-based); listing size once done
  int selected_ = 0;   // the row the listing shows as current
  int markSelection_ = 0;
  bool interrupted_ = false;
  StackState initial_;
  std::vector<DebugSnapshot> history_;
};

}  // namespace zelmo::debugger
