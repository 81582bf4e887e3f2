// The shared-row stack of the debugger.
#include "zelmo/debugger/stacks.h"

#include <cassert>

namespace zelmo::debugger {

Stack::~Stack() {
  // Release a long chain row by row: the default would recurse once per row.
  std::shared_ptr<const Node> node = std::move(top_);
  // A use count of 1 means this chain alone holds the row. The loop stops at the first row another
  // copy still shares; that copy then keeps it and everything below.
  while (node && node.use_count() == 1) {
    std::shared_ptr<const Node> below = node->below;
    // Frees the old row, which also drops its own link, so an unshared row below is back at a
    // count of 1 for the next test.
    node = std::move(below);
  }
}

Stack Stack::fromRows(const std::vector<StackRow>& topFirst) {
  Stack stack;
  // Pushes from the bottom up, so the first element of the list ends as the top row.
  for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) stack.push(*it);
  return stack;
}

std::vector<StackRow> Stack::rows() const {
  std::vector<StackRow> out;
  out.reserve(size_);
  for (const Node* n = top_.get(); n; n = n->below.get()) out.push_back(n->row);
  return out;
}

const StackRow& Stack::at(int k) const {
  assert(k >= 1 && k <= size_);
  const Node* n = top_.get();
  while (--k > 0) n = n->below.get();
  return n->row;
}

void Stack::push(StackRow row) {
  top_ = std::make_shared<const Node>(Node{std::move(row), std::move(top_)});
  ++size_;
}

void Stack::pop() {
  if (!top_) return;
  top_ = top_->below;
  --size_;
}

void Stack::replaceTop(StackRow row) {
  pop();
  push(std::move(row));
}

void Stack::insert(int n, StackRow row) {
  std::vector<StackRow> all = rows();
  // With n = size() + 1 the position is end(), and the row becomes the bottom one.
  all.insert(all.begin() + (n - 1), std::move(row));
  *this = fromRows(all);
}

void Stack::remove(int n) {
  if (n == 1) return pop();
  std::vector<StackRow> all = rows();
  all.erase(all.begin() + (n - 1));
  *this = fromRows(all);
}

Stack identityFrame() {
  return Stack::fromRows({{"Origin", "0.0 / 0.0 / 0.0", {}},
                          {"x", "1.0 / 0.0 / 0.0", {}},
                          {"y", "0.0 / 1.0 / 0.0", {}},
                          {"z", "0.0 / 0.0 / 1.0", {}}});
}

void setSecondFrame(Stack& frame, const QString& value) {
  std::vector<StackRow> rows = frame.rows();
  // A frame of four rows grows to eight; rows below the eighth are kept.
  rows.resize(std::max<size_t>(rows.size(), 8));
  const char* types[] = {"Origin", "x", "y", "z"};
  for (int k = 0; k < 4; ++k) rows[4 + k] = {types[k], value, {}};
  frame = Stack::fromRows(rows);
}

}  // namespace zelmo::debugger
