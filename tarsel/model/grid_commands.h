// The main window's grid commands: the structure filter ("Скрыть структуру"), the grouping of
// equal elements ("Сгруппировать элементы"), their release before a sort, and the profile
// catalogue opened from the grid.
#pragma once

namespace tarsel {

class CommandContext;
class GridModel;
class GridView;
class TFall;

// The handlers of TBmhide/MIskrstr and TBmhide2/MIsgrelem (rows of the command table).
void TBmhideClick(CommandContext& context);
void TBmhide2Click(CommandContext& context);

// Connects the grid's requests (release before a sort, the catalogue on a double click); the
// window, model and view outlive the connections.
void installGridCommands(TFall& window, GridModel& model, GridView& view);

// Switches the structure filter and the grouping off (buttons raised, their clicks run), as
// sorts and reports need every row.
void releaseStructureAndGrouping(CommandContext& context);

}  // namespace tarsel
