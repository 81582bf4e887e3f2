// The grid commands of the main window.
#include "tarsel/model/grid_commands.h"

#include "platform/ui/events.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"

#include <QAction>

namespace tarsel {
namespace {

// The row of the same sortt after the rows shown changed (-1 when it is not shown).
int rowAfterChange(const GridModel& model, int sortt) { return model.rowOfSortt(sortt); }

void TBmhideClick(TFall& window, GridModel& model, GridView& view) {
  QAction* button = window.command(QStringLiteral("TBmhide"));
  if (!button || !model.isOpen()) return;
  platform::ui::WaitCursor wait;
  view.finishEdit();
  const int row = model.mainPartRowAtOrAbove(std::max(view.currentRow(), 0));
  const int sortt = model.value(row, QStringLiteral("sortt")).toInt();
  const bool down = button->isChecked();
  model.setStructureFilter(down);
  button->setToolTip(down ? QStringLiteral("Показать структуру") : QStringLiteral("Скрыть структуру"));
  view.selectRow(rowAfterChange(model, sortt));
}

void TBmhide2Click(TFall& window, GridModel& model, GridView& view) {
  QAction* button = window.command(QStringLiteral("TBmhide2"));
  if (!button) return;
  platform::ui::WaitCursor wait;
  const bool down = button->isChecked();
  // The sample of metal needs every row.
  if (QAction* sample = window.command(QStringLiteral("TBvybmet"))) sample->setEnabled(!down);
  if (down) {
    if (!model.isOpen()) return;
    view.finishEdit();
    button->setToolTip(QStringLiteral("Отменить группировку"));
    model.GroupElements();
    view.selectRow(0);
  } else {
    // The rows removed by grouping come back only with a new read.
    button->setToolTip(QStringLiteral("Сгруппировать элементы"));
    if (QAction* read = window.command(QStringLiteral("TBreadmdb"))) read->trigger();
  }
}

}  // namespace

void releaseStructureAndGrouping(TFall& window) {
  for (const char* name : {"TBmhide2", "TBmhide"}) {
    QAction* button = window.command(QString::fromLatin1(name));
    if (button && button->isChecked()) button->trigger();  // toggles up and runs the click
  }
}

void installGridCommands(TFall& window, GridModel& model, GridView& view) {
  window.setCommandHandler(QStringLiteral("TBmhide"), [&] { TBmhideClick(window, model, view); });
  window.setCommandHandler(QStringLiteral("TBmhide2"), [&] { TBmhide2Click(window, model, view); });
  view.releaseFilterAndGrouping = [&window] { releaseStructureAndGrouping(window); };
}

}  // namespace tarsel
