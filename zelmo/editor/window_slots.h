// The slots of one kind of rule window: slot 0 never holds a rule, a closed window frees its
// own slot, and a new window takes the lowest free slot or a new one at the end.
#pragma once

#include "zelmo/editor/rule_window.h"

#include <QPointer>

#include <vector>

namespace zelmo::editor {

class WindowSlots {
 public:
  WindowSlots();

  // The lowest free slot from 1 up, now in use; a new slot when none is free.
  int takeFree();
  // Frees a slot by its number; its state keeps its texts.
  void release(int slot);

  int count() const { return int(states_.size()); }  // slot 0 included
  bool inUse(int slot) const { return slot >= 1 && slot < count() && !states_[slot].isFree && windows_[slot]; }
  RuleWindowState& state(int slot) { return states_.at(slot); }
  const RuleWindowState& state(int slot) const { return states_.at(slot); }
  RuleWindow* window(int slot) const { return slot >= 0 && slot < count() ? windows_[slot].data() : nullptr; }
  void setWindow(int slot, RuleWindow* window) { windows_.at(slot) = window; }

 private:
  std::vector<RuleWindowState> states_;
  std::vector<QPointer<RuleWindow>> windows_;
};

}  // namespace zelmo::editor
