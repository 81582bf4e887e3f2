// The main window's one command table: each row gives a command's tool button and menu item,
// caption and hint, its menu, whether a read model enables it (the lock list) and its handler.
// The window makes one action per row for menu and toolbar and runs every handler guarded.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace tarsel {

class CommandContext;

enum class CommandMenu { Model, Table, Settings, Help };

struct CommandSpec {
  QString id;          // the handler's key: the tool button's name, else the menu item's
  QString toolButton;  // empty when there is none
  QString menuItem;    // empty when there is none
  QString caption;     // menu text (and the button's text)
  QString hint;        // tool tip of the button
  CommandMenu menu = CommandMenu::Model;
  bool modelCommand = false;     // enabled only while a read model is shown
  bool checkable = false;
  bool hiddenButton = false;     // the tool button exists but is not shown
  // What the command does; none yet: the window says the command is not available yet.
  std::function<void(CommandContext&)> handler;
};

// Every command of the main window, in toolbar and menu order.
const std::vector<CommandSpec>& mainWindowCommands();
// Libraries built on the window (the reports) add their rows before the window is created: a
// row whose id is in the table already takes that row's place, any other goes last.
void addCommandRows(std::vector<CommandSpec> rows);
// Libraries whose commands keep state per window (the highlighting) set it up here; the window
// runs every setup once it is built, with its context.
void addCommandSetup(std::function<void(CommandContext&)> setup);
void runCommandSetups(CommandContext& context);
// Builds a row (the hint defaults to the caption; the id is the tool button, else the menu item).
CommandSpec commandRow(const char* toolButton, const char* menuItem, const QString& caption, const QString& hint,
                       CommandMenu menu, bool modelCommand, bool checkable = false, bool hiddenButton = false);
const CommandSpec* findCommand(const QString& nameOrId);

// Whether a command is enabled in a command state: model commands only above 9 (a read
// model); the weld statement only when its button was visible when the window was created.
bool commandEnabled(const CommandSpec& command, int state, bool weldButtonVisibleAtStart);

}  // namespace tarsel
