// The main window's grid commands: the structure filter ("Скрыть структуру"), the grouping of
// equal elements ("Сгруппировать элементы") and their release before a sort.
#pragma once

namespace tarsel {

class CommandContext;
class GridModel;
class GridView;
class TFall;

// The handlers of TBmhide/MIskrstr and TBmhide2/MIsgrelem (rows of the command table).
void TBmhideClick(CommandContext& context);
void TBmhide2Click(CommandContext& context);

// Connects the grid's request to release the filter and grouping before a sort; the
// window, model and view outlive the connections.
void installGridCommands(TFall& window, GridModel& model, GridView& view);

// Switches the structure filter and the grouping off (buttons raised, their clicks run), as
// sorts and reports need every row.
void releaseStructureAndGrouping(CommandContext& context);

}  // namespace tarsel
