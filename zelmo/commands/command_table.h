// Zelmo's one command table: every menu item and toolbar button of the main window is a row
// with its caption, its places, its membership of the lock list and its handler; subsystems
// add or bind their rows from their own libraries.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace zelmo::commands {

class Workbench;

// The menus a command can sit in, in the main window's menu bar order, then the pop-ups.
enum class Menu { None, File, FileNew, FileStandard, Edit, Windows, Browser, Joint, MenuBar, TreePopup, TextPopup };

// A button's place: the toolbar's tag (1..9) and the 1-based place on it, separators counted
// (a gap in the places is a separator).
struct ToolPlace {
  int tag = 0;
  int place = 0;
  const char* key = "";        // the button's key
  int tooltip = 0;             // caption number of the tooltip
  const char* badge = "";      // the short sign drawn when the icon theme has no picture
  const char* themeIcon = "";  // the desktop icon theme's name for a standard action
};

enum CommandFlag : unsigned {
  InLockList = 1,         // disabled while the command lock is in force
  RunsLocked = 2,         // the handler runs under the command lock
  NeedsActiveWindow = 4,  // does nothing unless a child window is active
  MenuGapBefore = 8,      // a separator before the menu item
};

using Handler = std::function<void(Workbench&)>;

struct CommandRow {
  QString id;  // the action's object name: the menu item's name, else "<toolbar>_<key>"
  Menu menu = Menu::None;
  int caption = 0;  // caption number of the menu text
  ToolPlace tool;
  QString shortcut;
  unsigned flags = 0;
  Handler handler;  // empty: the command answers "not available yet"

  bool has(CommandFlag f) const { return (flags & f) != 0; }
};

class CommandTable {
 public:
  // Appends a row; a row whose id is in the table already replaces it in its place.
  void add(CommandRow row);
  // Gives an existing row its handler; false when the id is unknown.
  bool bind(const QString& id, Handler handler);

  const std::vector<CommandRow>& rows() const { return rows_; }
  const CommandRow* find(const QString& id) const;
  const CommandRow* findButton(int tag, const QString& key) const;
  // The rows of one toolbar, by place.
  std::vector<const CommandRow*> toolbar(int tag) const;

 private:
  std::vector<CommandRow> rows_;
};

// A subsystem's contribution: called once with the table and the workbench before the main
// window builds its menus and toolbars from the table.
using CommandProvider = std::function<void(CommandTable&, Workbench&)>;

}  // namespace zelmo::commands
