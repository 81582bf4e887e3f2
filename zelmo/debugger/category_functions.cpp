// The seven category tables: matching an overload against the stacks and leaving its outputs.
#include "zelmo/debugger/engine.h"
#include "zelmo/debugger/numbers.h"

namespace zelmo::debugger {

namespace {

// Calls a function by its signature: the overloads of a name are tried in order against the
// stacks, and the first that fits has its input rows popped and its outputs pushed.
// CategoryMatcher reads the stacks without changing them and copies the values it takes;
// callCategoryFunction then pops those rows and fills the values into the output texts. The names
// listed here skip that path and go to runTableFunction. A failed match or a user who gives up
// clears running.
const QStringList kTableFunctions = {"ATFIRSTKEY", "ATFIRSTKEYINTP", "ATSETTABLE", "ATSETSCIATABLE", "ATGETTABLE",
                                     "ATSETKEY",   "ATGETITEM",      "ATSETITEM",  "MRVAPPNEWLINE",  "ATAPPNEWLINE"};

struct TakenRow {
  QString stack;
  QString value;
};

}  // namespace

// Matches one overload of a category table against the stacks, recording the rows it takes.
struct CategoryMatcher {
  const Engine& engine;
  const StackState& state;
  std::vector<TakenRow> taken;

  bool matches(const Signature& sig) {
    // Rows recorded by an overload that failed half way must not count for the next one.
    taken.clear();
    int need[3] = {0, 0, 0};
    for (const SignatureInput& in : sig.inputs) {
      if (in.type.isEmpty()) continue;
      if (in.stack == u"s") ++need[0];
      if (in.stack == u"c") ++need[1];
      if (in.stack == u"r") ++need[2];
    }
    // Counts one row for each input, a repeated one included; since a repeated input can take more
    // rows, the positions are checked again below.
    if (state.statement.size() < need[0] || state.frame.size() < need[1] || state.result.size() < need[2])
      return false;
    int sPos = 0, cPos = 0, rPos = 0;
    QString previousType;
    for (const SignatureInput& in : sig.inputs) {
      if (in.type.isEmpty()) continue;
      const QString declared = in.type;
      const auto previous = std::exchange(previousType, declared);
      if (in.stack == u"s") {
        if (declared.startsWith(u"Nx")) {
          if (!takeRepeated(declared.mid(2), previous == u"IntegerR", sPos)) return false;
        } else {
          if (sPos >= state.statement.size()) return false;
          const StackRow& row = state.statement.at(++sPos);
          if (!statementFits(row, declared)) return false;
          taken.push_back({"s", row.value});
        }
      } else if (in.stack == u"c" || in.stack == u"r") {
        const Stack& stack = in.stack == u"c" ? state.frame : state.result;
        int& pos = in.stack == u"c" ? cPos : rPos;
        if (pos >= stack.size()) return false;
        const StackRow& row = stack.at(++pos);
        if (row.type != declared && row.extra != engine.className(declared) && !engine.isInputParam(declared))
          return false;
        taken.push_back({in.stack, row.value});
      }
    }
    return true;
  }

  // Compares more loosely than for the other two stacks: a declared Double also accepts a DoubleR
  // row, and an IntegerR row holding a plain number fits whatever type is declared.
  bool statementFits(const StackRow& row, const QString& declared) const {
    return row.type == declared || row.extra == engine.className(declared) || engine.isInputParam(declared) ||
           row.type == declared + 'R' || (row.type == u"IntegerR" && isPlainNumber(row.value.trimmed()));
  }

  // "Nx" + T: after a count, exactly that many rows of type T; otherwise the next row
  // whatever its type and the rows of type T that follow it.
  bool takeRepeated(const QString& type, bool counted, int& pos) {
    const Stack& s = state.statement;
    if (counted) {
      // The count is the row just taken, at pos. With the count 3 at position 1, rows 2 to 4 must
      // exist and be of the type, and pos ends at 4.
      const int n = roundToInt(numericValue(s.at(pos).value));
      if (pos + n > s.size()) return false;
      for (int k = 0; k < n; ++k) {
        const StackRow& row = s.at(++pos);
        if (row.type != type) return false;
        taken.push_back({"s", row.value});
      }
      return true;
    }
    if (pos >= s.size()) return false;
    taken.push_back({"s", s.at(++pos).value});
    while (pos < s.size() && s.at(pos + 1).type == type) taken.push_back({"s", s.at(++pos).value});
    return true;
  }
};

bool Engine::callCategoryFunction(const QString& name, SignatureTable table) {
  const QList<const Signature*> overloads = signatures.overloads(table, name);
  // False lets callFunction try the next table; from here on the name counts as known, and even a
  // failure returns true.
  if (overloads.isEmpty()) return false;
  if (kTableFunctions.contains(name)) {
    runTableFunction(name);
    return true;
  }
  CategoryMatcher matcher{*this, state, {}};
  const Signature* match = nullptr;
  for (const Signature* sig : overloads)
    if (matcher.matches(*sig)) {
      match = sig;
      break;
    }
  if (!match) {
    fail(overloads.last()->error);
    return true;
  }
  QStringList values;
  // Each stack's rows were taken from the top without gaps, so one pop per recorded row removes
  // exactly those.
  for (const TakenRow& row : matcher.taken) {
    values.append(row.value);
    (row.stack == u"c" ? state.frame : row.stack == u"r" ? state.result : state.statement).pop();
  }
  QString previousType, previousValue;
  for (const SignatureOutput& out : match->outputs) {
    if (out.type.isEmpty()) continue;
    if (out.stack == u"s") {
      if (out.type == u"IntegerR") {
        const bool repeat = previousType.startsWith(u"Nx");
        const std::optional<int> answer = ui_.askNumber(name, repeat ? 1 : 0.5);
        if (!answer) {
          running = false;
          return true;
        }
        // The output before this one has already pushed one copy, so an answer of 3 adds two more;
        // the count then goes on top, where a counted input reads it first.
        for (int k = 1; repeat && k < *answer; ++k)
          state.statement.push({previousType.mid(2), fillAttributes(previousValue, values), {}});
        state.statement.push({"IntegerR", QString::number(*answer), {}});
      } else {
        const QString type = out.type.startsWith(u"Nx") ? out.type.mid(2) : out.type;
        state.statement.push({type, fillAttributes(out.value, values), {}});
      }
    } else if (out.stack == u"c") {
      setSecondFrame(state.frame, out.value);
    } else if (out.stack == u"r") {
      StackRow row{out.type, fillAttributes(out.value, values), {}};
      // "ZS Object c12" becomes the type "ZS Object" with the name of class 12 in extra, the field
      // the matcher compares with a declared class token.
      if (out.type.startsWith(u"ZS Object") && out.type.size() > 9) {
        row.extra = className(out.type.mid(10));
        row.type = "ZS Object";
      }
      state.result.push(std::move(row));
    }
    previousType = out.type;
    previousValue = out.value;
  }
  return true;
}

}  // namespace zelmo::debugger
