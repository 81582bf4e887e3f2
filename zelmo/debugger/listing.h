// The debug listing: a rule's text as one row per token in execution order, with marker rows
// around each rule and part, and the called sub rules written out after their calls.
#pragma once

#include "zelmo/debugger/debug_ui.h"
#include "zelmo/debugger/engine.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zelmo::debugger {

// The texts of a rule as the listing needs them.
struct RuleText {
  bool complete = false;  // a complete (or empty) rule; else a sub rule
  QString p, q, tpq, tpg, tps;
};

// Where the listing finds rules: the open rule windows first, then the rule base (which may
// open the rule in a window of its own).
class RuleSource {
 public:
  virtual ~RuleSource() = default;
  virtual std::optional<RuleText> findRule(const QString& id) = 0;
  // Whether a rule of that id is open or known to the rule base.
  virtual bool isRuleAvailable(const QString& id) = 0;
};

struct ListingOptions {
  int tab = 4;  // blanks per indentation unit
  // The token check that gives a row its status "OK" or "Error".
  std::function<bool(const QString& token)> tokenValid;
  MessageTextLookup messageText;
};

// Lists rule `id` for a run in mode "P", "TPQ", "TPG" or "TPS": part Q, then the chosen part
// (and in mode TPG the same rule's part P as a nested block). A rule that calls itself,
// directly or through other sub rules, is not written out again: the call row gets status
// "Error" and one message tells which rule.
QList<ListingRow> buildListing(const QString& id, const QString& part, RuleSource& rules, DebugUi& ui,
                               const ListingOptions& options);

}  // namespace zelmo::debugger
