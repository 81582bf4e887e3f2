// The grid commands of the main window.
#include "tarsel/model/grid_commands.h"

#include "platform/ui/events.h"
#include "tarsel/model/command_context.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"

namespace tarsel {
namespace {

// The row of the same sortt after the rows shown changed (-1 when it is not shown).
int rowAfterChange(const GridModel& model, int sortt) { return model.rowOfSortt(sortt); }

}  // namespace

void TBmhideClick(CommandContext& context) {
  GridModel& model = context.grid();
  if (!model.isOpen()) return;
  platform::ui::WaitCursor wait;
  context.finishGridEdit();
  const int row = model.mainPartRowAtOrAbove(std::max(context.currentRow(), 0));
  const int sortt = model.value(row, QStringLiteral("sortt")).toInt();
  const bool down = context.isChecked(QStringLiteral("TBmhide"));
  model.setStructureFilter(down);
  context.setHint(QStringLiteral("TBmhide"), down ? QStringLiteral("Показать структуру") : QStringLiteral("Скрыть структуру"));
  context.selectRow(rowAfterChange(model, sortt));
}

void TBmhide2Click(CommandContext& context) {
  GridModel& model = context.grid();
  platform::ui::WaitCursor wait;
  const bool down = context.isChecked(QStringLiteral("TBmhide2"));
  // The sample of metal needs every row.
  context.setEnabled(QStringLiteral("TBvybmet"), !down);
  if (down) {
    if (!model.isOpen()) return;
    context.finishGridEdit();
    try {
      model.GroupElements();
    } catch (...) {
      // Nothing was grouped (the database refused): the button and the sample of metal say so.
      context.setChecked(QStringLiteral("TBmhide2"), false);
      context.setEnabled(QStringLiteral("TBvybmet"), true);
      throw;
    }
    context.setHint(QStringLiteral("TBmhide2"), QStringLiteral("Отменить группировку"));
    context.selectRow(0);
  } else {
    // The rows removed by grouping come back only with a new read.
    context.setHint(QStringLiteral("TBmhide2"), QStringLiteral("Сгруппировать элементы"));
    context.trigger(QStringLiteral("TBreadmdb"));
  }
}

void releaseStructureAndGrouping(CommandContext& context) {
  for (const char* name : {"TBmhide2", "TBmhide"})
    if (context.isChecked(QString::fromLatin1(name))) context.trigger(QString::fromLatin1(name));  // toggles up and runs the click
}

void installGridCommands(TFall& window, GridModel&, GridView& view) {
  view.releaseFilterAndGrouping = [&window] { releaseStructureAndGrouping(window.commandContext()); };
}

}  // namespace tarsel
