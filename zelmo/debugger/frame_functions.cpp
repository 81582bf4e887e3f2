// The coordinate-system and geometry functions: their own simple matcher, the frame functions
// that act on the FrameStack, and the comparisons that the user answers.
#include "zelmo/debugger/engine.h"

namespace zelmo::debugger {

namespace {

// Calls the coordinate-system and geometry functions. callFrameTable takes the first overload
// whose input types fit the stacks row by row, then either hands the name to runFrameFunction or
// askComparison, or pops the inputs and pushes the outputs itself. Matching leaves the stacks
// unchanged, so when no overload fits, the error is reported with the rows still in place. The
// later pops rely on the depth check made during matching.
Stack& stackOf(StackState& state, const QString& letter) {
  return letter == u"c" ? state.frame : letter == u"r" ? state.result : state.statement;
}

// How many inputs of an overload take rows of each stack ("s", "c", "r").
struct InputDepth {
  int statement = 0, frame = 0, result = 0;
  explicit InputDepth(const Signature& sig) {
    for (const SignatureInput& in : sig.inputs) {
      if (in.type.isEmpty()) continue;
      if (in.stack == u"s") ++statement;
      if (in.stack == u"c") ++frame;
      if (in.stack == u"r") ++result;
    }
  }
  bool fits(const StackState& state) const {
    return state.statement.size() >= statement && state.frame.size() >= frame && state.result.size() >= result;
  }
};

bool frameOverloadMatches(const Signature& sig, const StackState& state) {
  // Each typed input takes one row here, so this check keeps the at() calls below within the
  // stacks.
  if (!InputDepth(sig).fits(state)) return false;
  int sPos = 0, cPos = 0, rPos = 0;
  for (const SignatureInput& in : sig.inputs) {
    if (in.type.isEmpty()) continue;
    if (in.stack == u"s") {
      const QString& type = state.statement.at(++sPos).type;
      // A row type with a trailing R, such as IntegerR for a declared Integer, also fits.
      if (type != in.type && type != in.type + 'R') return false;
    } else if (in.stack == u"c") {
      if (state.frame.at(++cPos).type != in.type) return false;
    } else if (in.stack == u"r") {
      if (state.result.at(++rPos).type != in.type) return false;
    }
  }
  return true;
}

}  // namespace

bool Engine::callFrameTable(SignatureTable table, const QString& name) {
  const QList<const Signature*> overloads = signatures.overloads(table, name);
  if (overloads.isEmpty()) return false;
  const Signature* match = nullptr;
  for (const Signature* sig : overloads)
    if (frameOverloadMatches(*sig, state)) {
      match = sig;
      break;
    }
  if (!match) {
    fail(overloads.last()->error);
    return true;
  }
  if (name == u"ACBEAM2XY" || name == u"ACDOUBLE" || name == u"ACREMOVE" || name == u"ACSWITCH") {
    runFrameFunction(name, match->error);
    return true;
  }
  if (name == u"AGISEQUAL" || name == u"AGISGREATER") {
    askComparison(name, InputDepth(*match).statement);
    return true;
  }
  QStringList values;
  QString cls;
  std::vector<bool> classInput;
  for (const SignatureInput& in : match->inputs) {
    // Every input gets a slot, an empty one included, so that ATR2 means the second input of the
    // signature even when the first takes no row.
    values.append(QString());
    classInput.push_back(in.type == u"Class");
    if (in.type.isEmpty() || in.stack.isEmpty()) continue;
    // Read before the pop below, which removes the row holding the class name.
    if (in.type == u"Class" && !state.statement.empty()) cls = state.statement.top().value;
    if (in.stack == u"s" || in.stack == u"r") {
      Stack& stack = stackOf(state, in.stack);
      values.last() = stack.top().value;
      stack.pop();
    } else if (in.stack == u"c") {
      state.frame.pop();
    }
  }
  for (size_t k = 0; k < match->outputs.size(); ++k) {
    const SignatureOutput& out = match->outputs[k];
    if (out.type.isEmpty()) continue;
    // Outputs pair with inputs by position: if the first input is a Class with the value Beam, a
    // first output with the text P becomes "P ( Beam )".
    const bool withClass = k < classInput.size() && classInput[k];
    const QString text = withClass ? out.value + " ( " + cls + " )" : out.value;
    if (out.stack == u"s") {
      state.statement.push({out.type, fillAttributes(text, values), {}});
    } else if (out.stack == u"c") {
      setSecondFrame(state.frame, out.value);
    } else if (out.stack == u"r") {
      state.result.push({out.type, text, withClass ? cls : QString()});
    }
  }
  return true;
}

void Engine::runFrameFunction(const QString& name, const QString& error) {
  Stack& frame = state.frame;
  std::vector<StackRow> rows = frame.rows();
  if (name == u"ACDOUBLE" || name == u"ACREMOVE") {
    if (rows.size() < 4) return fail(error);
    if (name == u"ACDOUBLE") {
      // Copied first, since a vector must not insert a range of its own elements.
      const std::vector<StackRow> top(rows.begin(), rows.begin() + 4);
      rows.insert(rows.begin(), top.begin(), top.end());
      // Two frames of four rows are the limit: doubling eight rows gives twelve, and the last four
      // drop off.
      if (rows.size() > 8) rows.resize(8);
    } else {
      rows.erase(rows.begin(), rows.begin() + 4);
    }
  } else if (name == u"ACSWITCH") {
    // Needs exactly two frames; rotating by four rows swaps them.
    if (rows.size() != 8) return fail(error);
    std::rotate(rows.begin(), rows.begin() + 4, rows.end());
  } else {
    return;  // ACBEAM2XY: the frame does not change
  }
  frame = Stack::fromRows(rows);
}

void Engine::askComparison(const QString& name, int statementInputs) {
  // Asked before the pops, so the inputs are still on the stack while the user decides. The answer
  // "Unrecognized" is pushed as an IntegerR too, and a following IF then asks for the branch.
  const QString answer = ui_.askComparison(name);
  for (int k = 0; k < statementInputs; ++k) state.statement.pop();
  state.statement.push({"IntegerR", answer, {}});
}

}  // namespace zelmo::debugger
