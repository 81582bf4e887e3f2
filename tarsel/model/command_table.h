// The main window's commands: tool buttons and menu items with their captions and hints, the
// menu they live in, and which of them a read model enables.
#pragma once

#include <QString>

#include <vector>

namespace tarsel {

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
};

// Every command of the main window, in toolbar and menu order.
const std::vector<CommandSpec>& mainWindowCommands();
const CommandSpec* findCommand(const QString& nameOrId);

// Whether a command is enabled in a command state: model commands only above 9 (a read
// model); the weld statement only when its button was visible when the window was created.
bool commandEnabled(const CommandSpec& command, int state, bool weldButtonVisibleAtStart);

}  // namespace tarsel
