// Handing out and freeing rule-window slots.
#include "zelmo/editor/window_slots.h"

namespace zelmo::editor {

// Both vectors start with an entry for the reserved slot 0, so a slot number indexes either
// directly and the first takeFree() on a new object returns 1.
WindowSlots::WindowSlots() : states_(1), windows_(1) {}

int WindowSlots::takeFree() {
  for (int slot = 1; slot < count(); ++slot)
    if (states_[slot].isFree) {
      states_[slot].isFree = false;
      return slot;
    }
  states_.emplace_back();
  windows_.emplace_back();
  return count() - 1;
}

void WindowSlots::release(int slot) {
  if (slot >= 1 && slot < count()) {
    states_[slot].isFree = true;
    windows_[slot] = nullptr;
  }
}

}  // namespace zelmo::editor
