// What the debugger needs of its user and its screen: boxes, the three questions, and the
// notices that let the panes follow the run. The main window implements it; tests script it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace zelmo::debugger {

class DebugUi {
 public:
  virtual ~DebugUi() = default;

  // Message boxes of the debugger, titled "Parsing".
  virtual void error(const QString& text) = 0;
  virtual void information(const QString& text) = 0;

  // A symbolic IF: the user chooses the branch. trueRow and falseRow are the 0-based listing
  // rows that the two answers stand beside. Gives true or false, or nothing when the run was
  // cancelled or the window closed meanwhile.
  virtual std::optional<bool> askBranch(int trueRow, int falseRow) = 0;
  // AGISEQUAL and AGISGREATER: "1", "0" or "Unrecognized".
  virtual QString askComparison(const QString& functionName) = 0;
  // A whole number for a function's output or input. With minimum 0.5 the number must be at
  // least 1; with another minimum any number is taken. Nothing when the user gave up.
  virtual std::optional<int> askNumber(const QString& functionName, double minimum) = 0;

  // Notices for the panes; nothing by default.
  virtual void stacksChanged() {}
  virtual void listingChanged() {}
  virtual void currentRowChanged(int /*row*/) {}
  // Lets pending window events run between repeated rows.
  virtual void processEvents() {}
};

// A message text by its number (the program's message table).
using MessageTextLookup = std::function<QString(int number)>;

}  // namespace zelmo::debugger
