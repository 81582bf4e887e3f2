// The dialog-page consistency check: whether section D gives a usable page count, every item of
// section A has eight well-typed parameters that fit the pages the designer shows, and section Q
// yields one value of the right type per item (a picture's place takes any value, and pictures
// behind every other item may have none).
#pragma once

#include "zelmo/designer/dialog_page.h"

#include <functional>
#include <optional>

namespace zelmo::designer {

enum class CheckMode { AD, ADQ, DQ };

// What evaluating section Q left: whether it ran through, and the statement stack (row 0 the
// value pushed last).
struct QRun {
  bool ranThrough = false;
  ItemValues stack;
};

// What the check needs of the rest of Zelmo.
struct CheckServices {
  std::function<QString(int)> message;                 // message text by number
  std::function<bool(int)> isUserPrompt;               // a caption ("UPS") prompt number
  std::function<bool(const QString&)> isKnownTable;    // "Table" or "Database.Table"
  std::function<QRun(const TokenRows&)> runQ;          // evaluates Q's rows
};

struct CheckOutcome {
  bool passed = false;
  bool partsProblem = false;  // D or A
  bool arityProblem = false;
  bool tableProblem = false;
  bool valuesProblem = false;  // Q
  QString report;       // one line per problem, each ending with LF
  QString tableReport;  // the table lines alone
  std::optional<QString> box;            // shown with the error icon under message 77
  std::optional<ItemValues> itemValues;  // the stack Q left, when it was evaluated
};

// Checks a complete rule's sections. quietOnSuccess drops the success box; silent is the
// designer's call, stopped only by items with a wrong parameter count.
CheckOutcome checkDependencies(const QString& d, const QString& a, const QString& q, CheckMode mode,
                               bool quietOnSuccess, bool silent, const CheckServices& services);

}  // namespace zelmo::designer
