// The evaluation of part Q on the debugger's engine.
#include "zelmo/debugger/q_evaluation.h"

#include <utility>

namespace zelmo::debugger {

namespace {

// Puts the engine's run back as it was when the guard was made.
class SavedRun {
 public:
  explicit SavedRun(Engine& engine)
      : engine_(engine), state_(engine.state), variables_(engine.variables), running_(engine.running),
        signatures_(engine.signatures) {}
  ~SavedRun() {
    engine_.state = std::move(state_);
    engine_.variables = std::move(variables_);
    engine_.running = running_;
    engine_.signatures = std::move(signatures_);
    engine_.showStacks();
  }
  // A copied guard would write the saved run back a second time.
  SavedRun(const SavedRun&) = delete;
  SavedRun& operator=(const SavedRun&) = delete;

 private:
  Engine& engine_;
  StackState state_;
  std::vector<RuleVariable> variables_;
  bool running_;
  SignatureTables signatures_;
};

}  // namespace

QList<ListingRow> partQListing(const language::TokenRows& rows, const std::function<bool(const QString&)>& tokenValid) {
  QList<ListingRow> listing;
  // A single row holding one empty token stands for a part without tokens; listed as it is, it
  // would give an empty row to execute.
  const bool noToken = rows.size() == 1 && rows[0].size() == 1 && rows[0][0].isEmpty();
  for (const language::TokenRow& row : noToken ? language::TokenRows() : rows)
    for (const QString& token : row)
      listing.append({token.trimmed(), tokenValid(token) ? QStringLiteral("OK") : QStringLiteral("Error"), {}});
  listing.append({QStringLiteral("** End Q part **"), {}, {}});
  return listing;
}

QEvaluation evaluatePartQ(Engine& engine, const language::TokenRows& rows, SignatureTables signatures,
                          const std::function<bool(const QString&)>& tokenValid) {
  // Built before the guard and before any change, so a token check that throws leaves the engine
  // untouched.
  const QList<ListingRow> listing = partQListing(rows, tokenValid);
  // Must be a named local made before the assignments below: it saves the paused run now and
  // restores it when the function is left.
  const SavedRun saved(engine);
  engine.state = StackState{};
  engine.variables.clear();
  engine.signatures = std::move(signatures);
  engine.running = true;
  for (const ListingRow& row : listing) {
    engine.executeLine(row.text, row.status, ExecMode::Syntaxe);
    // The flag doubles as the result: it was set above, and a row that clears it ends the
    // evaluation.
    if (!engine.running) break;
  }
  // The result is built before saved is destroyed, so the flag and the rows are those of the
  // evaluation and not of the restored run.
  return {engine.running, engine.state.statement.rows()};
}

}  // namespace zelmo::debugger
