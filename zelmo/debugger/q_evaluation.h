// Evaluating part Q of a complete rule for the dialog-page check: its tokens run on the
// debugger's engine in mode Syntaxe, and the engine's run state is put back afterwards, so a
// paused debug run goes on exactly where it was.
#pragma once

#include "zelmo/debugger/engine.h"
#include "zelmo/language/token_rows.h"

#include <QList>
#include <functional>
#include <vector>

namespace zelmo::debugger {

// Part Q as a private listing: one row per token in row order (none for a part without
// tokens), status "OK" or "Error" by the token check, then the end-of-Q marker.
QList<ListingRow> partQListing(const language::TokenRows& rows, const std::function<bool(const QString&)>& tokenValid);

struct QEvaluation {
  bool ranThrough = false;  // no row stopped the evaluation
  std::vector<StackRow> statement;  // the StatementStack it left, top first
};

// Runs the listing of part Q on empty stacks with the given signatures until a row stops it
// (a bad token with the syntax box of mode Syntaxe, a failing function with its own box).
// The stacks, table, key, variables, run flag and signatures are restored afterwards, also when
// a row throws, and the stack views are told.
QEvaluation evaluatePartQ(Engine& engine, const language::TokenRows& rows, SignatureTables signatures,
                          const std::function<bool(const QString&)>& tokenValid);

}  // namespace zelmo::debugger
