// Executing one row of the debug listing: literals are pushed, function tokens go to the
// family that knows them (stack and variable, supply, geometry, coordinate system, the
// category tables, the table functions), and the IF rows choose their branch.
#pragma once

#include "zelmo/debugger/debug_ui.h"
#include "zelmo/debugger/host_lookups.h"
#include "zelmo/debugger/signatures.h"
#include "zelmo/debugger/stacks.h"

#include <QList>
#include <QString>
#include <vector>

namespace zelmo::debugger {

// A listing row as the engine reads it: text (with its indentation), status "OK", "Error" or
// "" for a marker, and the break mark ">" or "".
struct ListingRow {
  QString text;
  QString status;
  QString mark;
  bool operator==(const ListingRow&) const = default;
};

// Who runs the rows: the debugger's listing, or the dialog-page check's evaluation of part Q.
enum class ExecMode { Parsing, Syntaxe };

class Engine {
 public:
  Engine(DebugUi& ui, MessageTextLookup messageText, HostLookups& host);

  // The run state. `running` is false once a row failed, the run was cancelled or a step back
  // was refused.
  StackState state;
  std::vector<RuleVariable> variables;
  bool running = false;
  SignatureTables signatures;

  // Executes one row: text without its indentation, status as listed.
  void executeLine(const QString& text, const QString& status, ExecMode mode);

  // The branch rows: given the 0-based index of an IF (or ELSE) row of the listing, the
  // index after which execution goes on. A failure shows its message, stops the run and
  // gives the row itself.
  int runIf(const QList<ListingRow>& listing, int ifRow);
  int runElse(const QList<ListingRow>& listing, int elseRow);

  // Empties the three stacks, table, key and variables and sets the identity frame.
  void resetState();
  // Tells the stack views that the stacks changed.
  void showStacks() { ui_.stacksChanged(); }

  // The class name of a class token ("c" + number), or "Unknow1".
  QString className(const QString& token) const;
  QString messageText(int n) const { return messageText_(n); }

 private:
  void pushLiteral(QChar kind, const QString& rest);
  void callFunction(const QString& name);
  void fail(const QString& text);

  // Families, each true when it knows the name.
  bool callStackFunction(const QString& name);
  void runStackFunction(const QString& name, const QString& error);
  bool callSupplyFunction(const QString& name);
  bool callFrameTable(SignatureTable table, const QString& name);
  void runFrameFunction(const QString& name, const QString& error);
  void askComparison(const QString& name, int statementInputs);
  bool callCategoryFunction(const QString& name, SignatureTable table);
  void runTableFunction(const QString& name);
  bool isInputParam(const QString& name) const;
  QString keyType(const QString& table);

  DebugUi& ui_;
  MessageTextLookup messageText_;
  HostLookups& host_;

  friend struct CategoryMatcher;
  friend class TableFunctions;
};

// Replaces the input references ATR1..ATR9 of an output value by the recorded input values
// (the first is 1). The scan goes on after each inserted value, so values holding "ATR" are
// kept as written; a reference to an input that was not recorded stays as written; a
// reference with another character after "ATR" ends the replacing. The text is cut to 1000
// characters after each replacement.
QString fillAttributes(const QString& text, const QStringList& values);

}  // namespace zelmo::debugger
