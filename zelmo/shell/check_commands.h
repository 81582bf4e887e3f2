// The dialog-page check in the main window: the commands Syntaxe (parts D and A of the active
// complete rule) and Dependies (D and A, then part Q evaluated), and the evaluation of part Q on
// the debugger's engine that the designer's check uses too.
#pragma once

#include "zelmo/commands/command_table.h"
#include "zelmo/designer/dependency_check.h"

namespace zelmo::shell {

class MainWindow;

// Gives the rows "mnuSyntaxe" and "mnuDependencies" (menu item and Format toolbar button
// alike) their handlers.
void bindCheckCommands(commands::CommandTable& table, MainWindow& window);

// Evaluates part Q's rows with the debugger's engine in mode Syntaxe; a debug run in progress
// is left as it was. A function library that cannot be read stops the evaluation with its box.
designer::QRun evaluatePartQ(MainWindow& window, const designer::TokenRows& rows);

}  // namespace zelmo::shell
