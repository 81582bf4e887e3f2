// The main window's grid commands: the structure filter ("Скрыть структуру"), the grouping of
// equal elements ("Сгруппировать элементы") and their release before a sort.
#pragma once

namespace tarsel {

class GridModel;
class GridView;
class TFall;

// Installs the handlers of TBmhide/MIskrstr and TBmhide2/MIsgrelem and connects the grid's
// requests; the window, model and view outlive the connections.
void installGridCommands(TFall& window, GridModel& model, GridView& view);

// Switches the structure filter and the grouping off (buttons raised, their clicks run), as
// sorts and reports need every row.
void releaseStructureAndGrouping(TFall& window);

}  // namespace tarsel
