// The built-in stack and variable functions, and the supply functions of table Supply.
#include "zelmo/debugger/engine.h"
#include "zelmo/debugger/numbers.h"

namespace zelmo::debugger {

// Runs the built-in functions that work on the statement stack, the variables and the result
// stack. Both call functions return whether the name is known, not whether it succeeded: a failure
// is passed to fail with the error text read from the signature tables, and the answer is still
// true. Stack positions count from 1 at the top, so at(size()) is the bottom row.
bool Engine::callStackFunction(const QString& name) {
  const auto it = signatures.stackFunctions().constFind(name);
  if (it == signatures.stackFunctions().constEnd()) return false;
  runStackFunction(name, *it);
  return true;
}

void Engine::runStackFunction(const QString& name, const QString& error) {
  Stack& s = state.statement;
  // Reports the failure itself, so a caller only has to return.
  const auto needs = [&](int rows) {
    if (s.size() >= rows) return true;
    fail(error);
    return false;
  };
  const auto topIsString = [&] {
    if (s.top().type == u"String") return true;
    fail(error);
    return false;
  };
  if (name == u"AIROLLDOWN") {
    if (!needs(1)) return;
    const StackRow top = s.top();
    // Position size + 1 lies behind the bottom row: A, B, C from the top becomes B, C, A after the
    // pop.
    s.insert(s.size() + 1, top);
    s.pop();
  } else if (name == u"AIROLLUP") {
    if (!needs(1)) return;
    // Copied before the removal; A, B, C becomes C, A, B.
    const StackRow bottom = s.at(s.size());
    s.remove(s.size());
    s.push(bottom);
  } else if (name == u"AIDOUBLE") {
    if (!needs(1)) return;
    s.push(s.top());
  } else if (name == u"AIUPDOWN") {
    if (!needs(1)) return;
    // The bottom row stays in place and a copy goes on top: A, B, C becomes C, A, B, C.
    s.push(s.at(s.size()));
  } else if (name == u"AISWITCH") {
    if (!needs(2)) return;
    const StackRow first = s.top();
    s.pop();
    // After the pop the old second row is on top, so position 2 is right below it; with just two
    // rows this appends at the bottom.
    s.insert(2, first);
  } else if (name == u"AIREMOVE") {
    if (!needs(1)) return;
    s.pop();
  } else if (name == u"AISETVAR") {
    if (!needs(2) || !topIsString()) return;
    const StackRow nameRow = s.at(1), content = s.at(2);
    s.pop();
    s.pop();
    // An existing variable of that name is not overwritten; AIGETVAR searches from the newest
    // entry and so finds this one first.
    variables.push_back({nameRow.value, content.type, content.value, content.extra});
  } else if (name == u"AIGETVAR") {
    if (!needs(1) || !topIsString()) return;
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) {
      if (it->name != s.top().value) continue;
      // An entry without a type counts as having no content: the search ends and the function
      // fails instead of going on to an older entry.
      if (it->type.isEmpty()) break;
      s.replaceTop({it->type, it->value, it->extra});
      return;
    }
    fail(error);
  } else if (name == u"AIDELVAR") {
    if (!needs(1) || !topIsString()) return;
    const QString wanted = s.top().value;
    const auto it = std::find_if(variables.begin(), variables.end(), [&](const RuleVariable& v) {
      return v.name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    // An unknown name is no failure, and the name row stays on the stack in both cases.
    if (it != variables.end()) variables.erase(it);
  } else if (name == u"AIGETCREATED") {
    if (!needs(1)) return;
    if (s.top().type != u"Integer" && s.top().type != u"IntegerR") return fail(error);
    int n;
    if (isPlainNumber(s.top().value.trimmed())) {
      n = roundToInt(numericValue(s.top().value));
    } else {
      const std::optional<int> answer = ui_.askNumber(name, 0);
      if (!answer) {
        // No answer to the question stops the run without the function's error text.
        running = false;
        return;
      }
      n = *answer;
    }
    // n counts from 0 and the stack from 1: with three results 0 to 2 are allowed, and 0 fetches
    // the top row. An empty result stack refuses every n.
    if (n < 0 || n >= state.result.size()) return fail(error);
    s.replaceTop(state.result.at(n + 1));
  } else if (name == u"AIGETNCREATED") {
    // A plain number, so that an IF on the count decides by itself.
    s.push({"IntegerR", QString::number(state.result.size()), {}});
  }
}

bool Engine::callSupplyFunction(const QString& name) {
  const QList<const Signature*> rows = signatures.overloads(SignatureTable::Supply, name);
  if (rows.isEmpty()) return false;
  const Signature& sig = *rows.first();  // supply functions have no overloads
  Stack& s = state.statement;
  int statementInputs = 0;
  for (const SignatureInput& in : sig.inputs)
    if (!in.type.isEmpty() && in.stack == u"s") ++statementInputs;
  // Checked before the loop, so that top() has a row for each input taken below.
  if (s.size() < statementInputs) {
    fail(sig.error);
    return true;
  }
  QString cls, prompt;
  for (const SignatureInput& in : sig.inputs) {
    if (in.type.isEmpty() || in.stack != u"s") continue;
    // Class and prompt must be kept before the pop, as the outputs below need them. The first
    // statement input is matched with the top row, the next with the row under it.
    if (in.type == u"Class") cls = s.top().value;
    if (s.top().type != in.type) {
      fail(sig.error);
      return true;
    }
    if (in.type == u"Prompt") prompt = s.top().value;
    s.pop();
  }
  for (const SignatureOutput& out : sig.outputs) {
    if (out.type.isEmpty() || out.stack != u"s") continue;
    // An output value "Item" with class "Bolt" is pushed as "Item ( Bolt )", with the class alone
    // in the third field.
    if (out.type == u"ZS Object")
      s.push({out.type, out.value + " ( " + cls + " )", cls});
    else
      s.push({out.type, out.type == u"Prompt" ? prompt : out.value, {}});
  }
  return true;
}

}  // namespace zelmo::debugger
