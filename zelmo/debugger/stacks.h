// The debugger's run state: three stacks of typed text rows, the current table and key of
// the table functions, and the rule's variables.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::debugger {

// One row of any stack: its type name, its literal or symbolic value, and the class name of
// an object row (empty otherwise).
struct StackRow {
  QString type;
  QString value;
  QString extra;
  bool operator==(const StackRow&) const = default;
};

// A stack whose copies share their rows: a run keeps one copy per step for stepping back, so
// copying must cost nothing. Rows are numbered from 1 at the top, as the rule language does.
class Stack {
 public:
  Stack() = default;
  Stack(const Stack&) = default;
  Stack(Stack&&) noexcept = default;
  Stack& operator=(const Stack&) = default;
  Stack& operator=(Stack&&) noexcept = default;
  ~Stack();

  // Rows listed from the top.
  static Stack fromRows(const std::vector<StackRow>& topFirst);
  std::vector<StackRow> rows() const;

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Row k, 1 = top; k must be within 1..size().
  const StackRow& at(int k) const;
  const StackRow& top() const { return at(1); }

  void push(StackRow row);
  // Removes the top row; nothing on an empty stack.
  void pop();
  void replaceTop(StackRow row);
  // Inserts a row so that it becomes row n (1..size()+1), or removes row n (1..size()).
  void insert(int n, StackRow row);
  void remove(int n);
  void clear() { *this = Stack(); }

  bool operator==(const Stack& other) const { return rows() == other.rows(); }

 private:
  struct Node {
    StackRow row;
    std::shared_ptr<const Node> below;
  };
  std::shared_ptr<const Node> top_;
  int size_ = 0;
};

// The current table of the table functions: its name as the catalogue spells it and its
// column names in table order.
struct ActualTable {
  QString name;
  QStringList columns;
  bool operator==(const ActualTable&) const = default;
};

// The current key: the type and value of the row it was set from.
struct ActualKey {
  QString type;
  QString value;
  bool operator==(const ActualKey&) const = default;
};

// Everything a step changes and a step back restores.
struct StackState {
  Stack statement;  // operands and results of the statements ("s")
  Stack frame;      // coordinate frames, four rows each ("c")
  Stack result;     // objects the rule creates ("r")
  std::optional<ActualTable> table;
  std::optional<ActualKey> key;
};

// A rule variable (AISETVAR appends, so one name may occur several times).
struct RuleVariable {
  QString name;
  QString type;
  QString value;
  QString extra;
};

// The identity frame: ("Origin", "0.0 / 0.0 / 0.0"), ("x", "1.0 / 0.0 / 0.0"), ...
Stack identityFrame();
// Rows 5 to 8 of a FrameStack (the second frame) all take one value; the top frame is kept
// and a missing one is left as empty rows.
void setSecondFrame(Stack& frame, const QString& value);

}  // namespace zelmo::debugger
