// Adding, binding and finding the rows of the command table, and running one row.
#include "zelmo/commands/command_table.h"

#include "platform/ui/guarded.h"
#include "zelmo/commands/workbench.h"

#include <algorithm>

namespace zelmo::commands {

// Keeps the commands as rows in one vector, searched from the front by id or by toolbar button,
// and runs a row's handler. The lookups hand out pointers into the vector, so adding a new row,
// which may move the vector's storage, can end their validity.
void CommandTable::add(CommandRow row) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const CommandRow& r) { return r.id == row.id; });
  if (it != rows_.end()) *it = std::move(row);
  else rows_.push_back(std::move(row));
}

bool CommandTable::bind(const QString& id, Handler handler) {
  for (CommandRow& r : rows_)
    if (r.id == id) {
      r.handler = std::move(handler);
      return true;
    }
  return false;
}

const CommandRow* CommandTable::find(const QString& id) const {
  for (const CommandRow& r : rows_)
    if (r.id == id) return &r;
  return nullptr;
}

const CommandRow* CommandTable::findButton(int tag, const QString& key) const {
  for (const CommandRow& r : rows_)
    if (r.tool.tag == tag && key == QLatin1String(r.tool.key)) return &r;
  return nullptr;
}

std::vector<const CommandRow*> CommandTable::toolbar(int tag) const {
  std::vector<const CommandRow*> buttons;
  for (const CommandRow& r : rows_)
    if (r.tool.tag == tag) buttons.push_back(&r);
  std::sort(buttons.begin(), buttons.end(),
            [](const CommandRow* a, const CommandRow* b) { return a->tool.place < b->tool.place; });
  return buttons;
}

void runCommand(const CommandRow& row, Workbench& bench) noexcept {
  platform::ui::guarded([&] {
    // Comes before the window check, so a command without a handler answers even when no child
    // window is active.
    if (!row.handler) {
      bench.notAvailable(row);
      return;
    }
    if (row.has(NeedsActiveWindow) && !bench.hasActiveChild()) return;
    if (!row.has(RunsLocked)) {
      row.handler(bench);
      return;
    }
    // An exception from the handler destroys the guard on its way out of the lambda, so a lock
    // begun here ends before guarded sees the error.
    CommandLockGuard guard(bench.commandLock());
    row.handler(bench);
  });
}

}  // namespace zelmo::commands
