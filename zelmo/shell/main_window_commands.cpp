// The main window's commands: its rows of the command table, the toolbars, menus and pop-up
// menus built from the table, the lock list taken from it, and the handlers that live here.
#include "zelmo/shell/main_window.h"

#include "zelmo/shell/about_box.h"
#include "zelmo/language/setup_settings.h"

#include "zelmo/commands/workbench.h"

#include "zelmo/shell/band_strip.h"
#include "platform/ui/icon_theme.h"
#include "platform/ui/scrolling_content.h"
#include "platform/ui/ui_services.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_saving.h"
#include "zelmo/shell/pick_dialog.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace zelmo::shell {

namespace {

using commands::CommandRow;
using commands::Menu;
using commands::ToolPlace;
using commands::Workbench;
using enum commands::CommandFlag;

// One toolbar. The tag ties it to the first number of a row's ToolPlace and is the key in
// toolbars_. popupCaption serves as the toolbar's title and as its item in the toolbar pop-up; it
// is fixed text, so applyLanguageCaptions leaves it alone.
struct ToolbarDef {
  int tag;
  const char* name;
  const char* popupCaption;
};

// The order here is the order of the pop-up's items and, when no stored layout is usable, of the
// bands. A row whose tag has no entry here gets an action but no toolbar button.
const ToolbarDef kToolbars[] = {
    {1, "tlbRules", "Rules"},        {2, "tlbCompare", "Compare"},    {3, "tlbSave", "Save"},
    {4, "tlbTrees", "Windows"},      {5, "tlbEdit", "Edit"},          {6, "tlbFormat", "Format"},
    {7, "tlbDebug", "Debugger"},     {8, "tlbDesigner", "Property sheet"}, {9, "tlbSetup", "Setup"},
};

// A button picture: the command's short sign on a small tile.
QIcon badgeIcon(const QString& text, int tag) {
  // One colour per toolbar, picked by (tag - 1) % 9: tag 1 takes the first, tag 9 the last. The
  // tag must be at least 1, because tag 0 would give index -1; buildCommands asks for an icon only
  // where the tag is not 0.
  static const QColor colours[] = {"#2e6da4", "#6a4c93", "#2b8a3e", "#8a6d3b", "#495057",
                                   "#a61e4d", "#c92a2a", "#0b7285", "#5f3dc4"};
  QPixmap pixmap(22, 22);
  // A new pixmap has undefined content, so it is cleared before the tile is drawn with its rounded
  // corners.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colours[(tag - 1) % 9]);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 20, 20), 4, 4);
  QFont font = p.font();
  // Signs of three or more characters take the smaller font to fit the tile: "S.." is drawn at 8
  // pixels, "Op" at 10.
  font.setPixelSize(text.size() > 2 ? 8 : 10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, text);
  return QIcon(pixmap);
}

// Standard actions take the desktop theme's picture; the rule language's own commands, and
// every command when the theme lacks the picture, keep the drawn badge.
QIcon buttonIcon(const ToolPlace& tool) {
  // The badge is drawn first in either case, since fromTheme needs it as its fallback. themeIcon
  // is dereferenced, so a row without a theme picture must carry an empty string there, not null.
  const QIcon badge = badgeIcon(QString::fromLatin1(tool.badge), tool.tag);
  return *tool.themeIcon ? QIcon::fromTheme(QString::fromLatin1(tool.themeIcon), badge) : badge;
}

}  // namespace

// The main window's own rows, in menu order; a row's toolbar place is independent of it.
void MainWindow::addShellRows(commands::CommandTable& table) {
  // Adds one row. The handler may be left empty for rows that a bind method fills later by id; it
  // stands before the shortcut, which is why the editing rows pass {} ahead of "Ctrl+F" and the
  // like.
  auto row = [&](const char* id, Menu menu, int caption, ToolPlace tool, unsigned flags,
                 commands::Handler handler = {}, const char* shortcut = "") {
    table.add({QString::fromLatin1(id), menu, caption, tool, QString::fromLatin1(shortcut), flags, std::move(handler)});
  };
  // The shell rows that have a toolbar button all go into the lock list; rows without a button
  // name InLockList themselves where they need it.
  const unsigned button = InLockList;
  // Turns a member function without arguments into a handler. It keeps a plain pointer to the
  // window, which also owns the command table.
  auto self = [this](void (MainWindow::*f)()) { return [this, f](Workbench&) { (this->*f)(); }; };

  // The ToolPlace values are toolbar tag, place, key, tooltip caption, badge text and theme
  // picture. Here the menu shows caption 4 while the button's tooltip shows caption 57.
  row("mnuCompletRule", Menu::FileNew, 4, {1, 1, "NewComRul", 57, "C+", "document-new"}, button);
  row("mnuSubRule", Menu::FileNew, 5, {1, 2, "NewSubRul", 58, "S+"}, button);
  row("mnuCategorie", Menu::FileNew, 6, {1, 3, "NewCat", 59, "K+"}, button | RunsLocked);
  row("mnucategorieForActualRule", Menu::File, 7, {1, 4, "ActCat", 7, "K"}, button);
  row("mnuSearch", Menu::File, 8, {1, 5, "Find", 8, "?", "system-search"}, button);
  row("mnuOpen", Menu::File, 9, {1, 7, "OpenText", 9, "Op", "document-open"}, button | RunsLocked);
  row("mnuReLoad", Menu::File, 10, {1, 8, "ReOpen", 10, "Re", "view-refresh"}, button | NeedsActiveWindow);
  row("mnuTreeS", Menu::FileStandard, 12, {4, 1, "Tree", 12, "Tr"}, button | RunsLocked, self(&MainWindow::reloadRuleBase));
  row("mnuStacks", Menu::FileStandard, 13, {4, 2, "Stacks", 13, "St"}, button, self(&MainWindow::showStacksPane));
  row("mnuInfo", Menu::File, 14, {2, 1, "Info", 14, "i", "document-properties"}, button | NeedsActiveWindow);
  row("mnuSaveDB", Menu::File, 15, {3, 1, "RuleDB", 15, "S", "document-save"}, button);
  row("mnuSaveAsDB", Menu::File, 16, {3, 2, "AsRuleDB", 16, "S..", "document-save-as"}, button);
  row("mnuSaveAllDB", Menu::File, 17, {3, 3, "AllRuleDB", 17, "SA", "document-save-all"}, button);
  row("mnuSaveTXT", Menu::File, 18, {3, 4, "RuleTXT", 18, "Ex", "document-export"}, button);
  row("mnuExportAll", Menu::File, 67, {3, 5, "RuleTXTSelect", 67, "Ex+"}, button);
  row("mnuRenamingRule", Menu::File, 270, {3, 6, "RenameRule", 270, "Rn", "edit-rename"}, button);
  row("mnuDeletingRule", Menu::File, 271, {3, 7, "DeleteRule", 271, "Del", "edit-delete"}, button);
  row("mnuOpenRescent", Menu::File, 19, {}, RunsLocked);
  row("mnuExit", Menu::File, 20, {}, 0, [this](Workbench&) { exitSequence(); });
  // A row outside the menus, reachable by its button. With caption 0, applyLanguageCaptions takes
  // the action's text from the tooltip caption, here 55.
  row("tlbCompare_Compare", Menu::None, 0, {2, 2, "Compare", 55, "<>"}, button);
  row("tlbCompare_Author", Menu::None, 0, {2, 3, "Author", 280, "Au"}, button);

  // Listed in the Edit menu, yet it fills place 6 of toolbar 1, between mnuSearch at 5 and mnuOpen
  // at 7. Without it buildToolbars would put a separator there.
  row("mnuSearchToDo", Menu::Edit, 22, {1, 6, "FindToDo", 22, "?!"}, button);
  row("mnuWordFind", Menu::Edit, 23, {5, 1, "Find", 23, "F", "edit-find"}, button | NeedsActiveWindow, {}, "Ctrl+F");
  row("mnuWordNext", Menu::Edit, 24, {5, 2, "Next", 24, "F>", "go-down-search"}, button | NeedsActiveWindow, {}, "F3");
  // Menu text and tooltip differ on purpose of the two numbers: the action's text comes from
  // caption 279, its tooltip from caption 250.
  row("mnuWordChange", Menu::Edit, 279, {5, 3, "Replace", 250, "R", "edit-find-replace"}, button | NeedsActiveWindow, {}, "Ctrl+H");
  row("mnuCut", Menu::Edit, 25, {5, 5, "Cut", 25, "Ct", "edit-cut"}, button, {}, "Ctrl+X");
  row("mnuCopy", Menu::Edit, 26, {5, 6, "Copy", 26, "Cp", "edit-copy"}, button, {}, "Ctrl+C");
  row("mnuPaste", Menu::Edit, 27, {5, 7, "Paste", 27, "Ps", "edit-paste"}, button, {}, "Ctrl+V");
  row("mnuUndo", Menu::Edit, 290, {5, 9, "Undo", 257, "Un", "edit-undo"}, button, {}, "Ctrl+U");
  row("tlbEdit_BreakIn", Menu::None, 0, {5, 11, "BreakIn", 275, "B+"}, button | NeedsActiveWindow);
  row("tlbEdit_BreakOut", Menu::None, 0, {5, 12, "BreakOut", 276, "B-"}, button | NeedsActiveWindow);
  row("tlbEdit_CommentIn", Menu::None, 0, {5, 14, "CommentIn", 277, "r+"}, button | NeedsActiveWindow);
  row("tlbEdit_CommentOut", Menu::None, 0, {5, 15, "CommentOut", 278, "r-"}, button | NeedsActiveWindow);

  row("mnuTileHorizontally", Menu::Windows, 29, {}, 0, [this](Workbench&) { tile(TileDirection::OneAboveTheOther); });
  row("mnuTileVertically", Menu::Windows, 30, {}, 0, [this](Workbench&) { tile(TileDirection::SideBySide); });
  row("mnuTileCascade", Menu::Windows, 31, {}, 0, [this](Workbench&) { arrange([this] { mdi_->cascadeSubWindows(); }); });
  row("mnuTileArange", Menu::Windows, 32, {}, 0, self(&MainWindow::arrangeIcons));
  row("mnuTileIconize", Menu::Windows, 33, {}, 0, [this](Workbench&) {
    for (QMdiSubWindow* w : mdi_->subWindowList()) w->showMinimized();
  });
  row("mnuCloseAll", Menu::Windows, 292, {}, 0, [this](Workbench&) { mdi_->closeAllSubWindows(); });

  row("mnuPromptCaption", Menu::Browser, 38, {}, RunsLocked);
  row("mnuZelmoBitmap", Menu::Browser, 309, {}, 0);

  // Each start key doubles as the badge text, and each caption as the tooltip. The loop fills
  // places 1 to 4 of toolbar 7, the range that setDebugStepButtons keeps enabled; the next row is
  // at 6, so a separator falls at 5.
  const char* startKeys[] = {"P", "TPQ", "TPG", "TPS"};
  const int startCaptions[] = {60, 282, 283, 284};
  for (int i = 0; i < 4; ++i)
    table.add({QStringLiteral("mnuDebugStart%1").arg(i), Menu::Joint, startCaptions[i],
               {7, i + 1, startKeys[i], startCaptions[i], startKeys[i]}, {}, button, {}});
  row("mnuDebug1", Menu::Joint, 40, {7, 6, "1plus", 40, "1>"}, button);
  row("mnuDebug10", Menu::Joint, 41, {7, 7, "10plus", 41, "10>"}, button);
  row("mnuDebugMark", Menu::Joint, 42, {7, 8, "Mark", 42, ">|"}, button);
  row("mnuDebugBack", Menu::Joint, 43, {7, 9, "1minus", 43, "<1"}, button);
  row("mnuDebugBackMark", Menu::Joint, 285, {7, 10, "Markminus", 285, "|<"}, button);
  // Place 12 lies beyond the limit of 11 in setDebugButtons and setDebugStepButtons, so neither of
  // them changes this command.
  row("mnuDebugCancel", Menu::Joint, 44, {7, 12, "Cancel", 44, "X"}, button);
  row("mnuSyntaxe", Menu::Joint, 45, {6, 2, "Syntaxe", 45, "Sx"}, button | RunsLocked | MenuGapBefore);
  row("mnuDependencies", Menu::Joint, 46, {6, 3, "Dependies", 46, "Dp"}, button | RunsLocked);
  // The menu item and the Format button are two rows with two actions, so each id needs its own
  // handler.
  row("mnuFormating", Menu::Joint, 47, {}, InLockList | RunsLocked | NeedsActiveWindow);
  row("tlbFormat_Format", Menu::None, 0, {6, 1, "Format", 47, "Fm"}, button | RunsLocked | NeedsActiveWindow);
  row("tlbDesigner_Designer", Menu::None, 0, {8, 1, "Designer", 56, "Ds"}, button | RunsLocked | NeedsActiveWindow, self(&MainWindow::openDesigner));
  // The menu bar would show a button's picture, so the Setup item has its own action.
  row("mnuSetup", Menu::MenuBar, 48, {}, InLockList);
  row("tlbSetup_Setup", Menu::None, 0, {9, 1, "Setup", 48, "Se", "configure"}, button);

  // Copies a row for a pop-up menu. The source must have been added already, since the result of
  // find is dereferenced. The button place goes, or the toolbar would show the command twice; the
  // shortcut goes, because Qt triggers neither of two actions that share one in the same window.
  // The other flags stay.
  auto same = [&](const char* id, const char* as, Menu menu) {
    CommandRow r = *table.find(QString::fromLatin1(as));
    r.id = QString::fromLatin1(id);
    r.menu = menu;
    r.tool = {};
    r.shortcut.clear();
    r.flags &= ~unsigned(InLockList);
    table.add(std::move(r));
  };
  same("mnuInTreeIn0", "mnuSearch", Menu::TreePopup);
  same("mnuInTreeIn1", "mnuSearchToDo", Menu::TreePopup);
  // Rows of their own rather than copies of the File menu's: they act on the tree node the menu
  // was opened on, while mnuRenamingRule and mnuDeletingRule act on the active rule window.
  row("mnuRenameRule", Menu::TreePopup, 270, {}, 0);
  row("mnuDeleteRule", Menu::TreePopup, 271, {}, 0);
  same("mnuCutText", "mnuCut", Menu::TextPopup);
  same("mnuCopyText", "mnuCopy", Menu::TextPopup);
  same("mnuPasteText", "mnuPaste", Menu::TextPopup);
}

// The rows of saving, renaming and deleting rules and of new categories.
void MainWindow::bindSavingRows() {
  // Wraps work on the active rule window into a handler. The window is looked up when the command
  // runs, not when it is bound; with no active rule window the command does nothing.
  auto onActive = [this](const std::function<void(editor::RuleWindow&)>& work) {
    return [this, work](Workbench&) {
      if (editor::RuleWindow* w = ruleWindows_->active()) work(*w);
    };
  };
  commands_.bind("mnuSaveDB", onActive([this](editor::RuleWindow& w) { saving_->save(w, saving::SaveCall::Save); }));
  commands_.bind("mnuSaveAsDB", onActive([this](editor::RuleWindow& w) { saving_->save(w, saving::SaveCall::SaveAs); }));
  commands_.bind("mnuSaveAllDB", [this](Workbench&) { saving_->saveAll(false); });
  // Renaming goes by the rule's id, so a window whose rule was never named is passed over without
  // a message. Deleting below keeps the same rule.
  commands_.bind("mnuRenamingRule", onActive([this](editor::RuleWindow& w) {
    if (!w.neverNamed()) saving_->renameRule(w.ruleId());
  }));
  commands_.bind("mnuDeletingRule", onActive([this](editor::RuleWindow& w) {
    if (!w.neverNamed()) saving_->deleteRule(w.ruleId());
  }));
  // The tree menu carries the id of the node it was opened on.
  commands_.bind("mnuRenameRule", [this](Workbench&) { saving_->renameRule(menuCommand("mnuRenameRule")->data().toString()); });
  commands_.bind("mnuDeleteRule", [this](Workbench&) { saving_->deleteRule(menuCommand("mnuDeleteRule")->data().toString()); });
  commands_.bind("mnuCategorie", [this](Workbench&) { saving_->newCategory(); });
}

// The rows whose work the rule windows do.
void MainWindow::bindRuleWindowRows() {
  using editor::WindowKind;
  // Asked at the moment a command runs, so the handlers below follow the window that is active
  // then; the result may be null and is tested at each use.
  auto active = [this] { return ruleWindows_->active(); };
  commands_.bind("mnuCompletRule", [this](Workbench&) { ruleWindows_->newWindow(WindowKind::Complete); });
  commands_.bind("mnuSubRule", [this](Workbench&) { ruleWindows_->newWindow(WindowKind::Sub); });
  commands_.bind("mnuReLoad", [this, active](Workbench&) {
    if (editor::RuleWindow* w = active()) ruleWindows_->reload(*w);
  });
  // Opens the remembered rules one after another. The text of each menu entry is what
  // openRemembered receives, so a change to how the entries are written affects this command too.
  commands_.bind("mnuOpenRescent", [this](Workbench&) {
    for (QAction* item : recentRules_) ruleWindows_->openRemembered(item->text());
  });
  // Lets the user pick a rule and opens it. The plain search starts from the tree tab that is
  // shown and opens by name; the to-do search opens the choice as a complete rule. Cancelling ends
  // it without a message.
  auto pick = [this](bool toDo) {
    std::unique_ptr<RulePickDialog> dialog(
        toDo ? RulePickDialog::openToDo(context_.ruleBase, context_.settings, this)
             : RulePickDialog::openList(context_.ruleBase, treePane_->tabs()->currentIndex(), context_.settings, this));
    if (dialog->exec() != QDialog::Accepted) return;
    const QString name = dialog->selectedName();
    // The dialog can be accepted with nothing selected; the user is then warned and no window is
    // opened.
    if (name.isEmpty()) {
      platform::ui::current().messageBox(msgText(10), msgText(1), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
      return;
    }
    // Taken after the dialog has closed, so this guard covers the opening of the rule but not the
    // time the user spends choosing.
    CommandLockGuard guard(lock_);
    if (toDo) ruleWindows_->openCompleteRule(name);
    else ruleWindows_->openByName(name);
  };
  // The tree pop-up's rows were copied before any handler was bound to the originals, so both ids
  // are bound here. The same holds for the to-do search and for the clipboard rows.
  for (const char* id : {"mnuSearch", "mnuInTreeIn0"}) commands_.bind(id, [pick](Workbench&) { pick(false); });
  for (const char* id : {"mnuSearchToDo", "mnuInTreeIn1"}) commands_.bind(id, [pick](Workbench&) { pick(true); });
  commands_.bind("mnuCloseAll", [this](Workbench&) { ruleWindows_->closeAll(); });
  commands_.bind("mnuTileIconize", [this](Workbench&) { ruleWindows_->minimiseAll(); });
  // Pairs each id with the editor method it calls, once for the Edit menu and once for the text
  // pop-up.
  const std::pair<const char*, void (QsciScintilla::*)()> clipboard[] = {
      {"mnuCut", &QsciScintilla::cut}, {"mnuCopy", &QsciScintilla::copy}, {"mnuPaste", &QsciScintilla::paste},
      {"mnuCutText", &QsciScintilla::cut}, {"mnuCopyText", &QsciScintilla::copy}, {"mnuPasteText", &QsciScintilla::paste}};
  for (const auto& [id, edit] : clipboard)
    commands_.bind(QString::fromLatin1(id), [active, edit](Workbench&) {
      // The edit goes to the current editor of the active rule window, not to whichever control
      // has the focus.
      if (editor::RuleWindow* w = active()) (w->currentEditor()->*edit)();
    });
}

// Fills the table and makes one action per row. The shell rows come first because the bind calls
// look them up by id, and the providers come before the loop because a row added after it would
// have no action for the toolbars, menus and captions to use.
void MainWindow::buildCommands(const std::vector<commands::CommandProvider>& providers) {
  // Stands before the loop because buttonIcon looks for the theme's pictures while the actions are
  // made.
  platform::ui::useDesktopIconTheme();
  addShellRows(commands_);
  bindRuleWindowRows();
  bindSavingRows();
  bindRuleDetailRows();
  bindExchangeRows();
  bindBrowserRows();
  for (const commands::CommandProvider& provide : providers) provide(commands_, *this);
  for (const CommandRow& r : commands_.rows()) {
    auto* action = new QAction(this);
    action->setObjectName(r.id);
    if (!r.shortcut.isEmpty()) action->setShortcut(QKeySequence(r.shortcut));
    // Tag 0 means the row has no button; badgeIcon could not pick a colour for it.
    if (r.tool.tag) action->setIcon(buttonIcon(r.tool));
    action->setIconVisibleInMenu(false);  // menus and the menu bar show texts only
    // The action keeps the row's id and looks the row up at each trigger, so it holds no pointer
    // into the table and finds the handler that is bound at that time.
    connect(action, &QAction::triggered, this, [this, id = r.id] {
      if (const CommandRow* row = commands_.find(id)) commands::runCommand(*row, *this);
    });
    actions_.insert(r.id, action);
  }
}

// Builds the toolbars from the actions, so buildCommands must have run. A button and its menu item
// are the same action where one row has both: enabling or renaming one changes the other.
void MainWindow::buildToolbars() {
  for (const ToolbarDef& def : kToolbars) {
    auto* toolbar = new QToolBar(QString::fromLatin1(def.popupCaption), this);
    toolbar->setObjectName(QString::fromLatin1(def.name));
    toolbar->setProperty("tag", def.tag);
    toolbar->setIconSize(QSize(22, 22));
    toolbar->setMovable(false);
    int place = 1;
    for (const CommandRow* r : commands_.toolbar(def.tag)) {
      // Gaps in the place numbers become separators. The shell rows of toolbar 5 stand at 1 to 3,
      // 5 to 7, 9, 11, 12, 14 and 15, which gives separators at 4, 8, 10 and 13. This relies on
      // the rows coming in ascending order of place.
      for (; place < r->tool.place; ++place) toolbar->addSeparator();
      toolbar->addAction(actions_.value(r->id));
      ++place;
    }
    toolbars_.insert(def.tag, toolbar);
  }
  // Runs after the loop, when all toolbars are in toolbars_. The fallback adds them in the order
  // of kToolbars.
  if (!placeStoredToolbarBands())
    for (const ToolbarDef& def : kToolbars) bands_->addBand(toolbars_.value(def.tag), def.tag == 1 || def.tag == 5 || def.tag == 7);
}

// Sorts the rows' actions into the menus in table order, then adds the separators and the toolbar
// pop-up. It needs the actions of buildCommands and the bands placed by buildToolbars, whose
// visibility it reads.
void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  // Makes a menu with an empty title; applyLanguageCaptions sets it from menuCaptions_. The menu's
  // action carries the name too, so that menuCommand can find it.
  auto menu = [&](const QString& name, int caption, QMenu* parent = nullptr) {
    QMenu* m = parent ? parent->addMenu(QString()) : bar->addMenu(QString());
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    menuCaptions_.append({m->menuAction(), caption});
    return m;
  };
  fileMenu_ = menu("mnuFile", 2);
  QMenu* fileNew = menu("mnuFileNew", 3, fileMenu_);
  QMenu* standard = nullptr;
  editMenu_ = menu("mnuEdit", 21);
  windowsMenu_ = menu("mnuWindows", 28);
  connect(windowsMenu_, &QMenu::aboutToShow, this, &MainWindow::fillWindowsMenu);
  browserMenu_ = menu("mnuDatabase", 34);
  jointMenu_ = menu("mnuDebug", 39);
  treeMenu_ = new QMenu(this);
  treeMenu_->setObjectName("mnuInTree");
  textMenu_ = new QMenu(this);
  textMenu_->setObjectName("mnuXXXText");

  for (const CommandRow& r : commands_.rows()) {
    QAction* action = actions_.value(r.id);
    QMenu* target = nullptr;
    switch (r.menu) {
      case Menu::None: continue;
      case Menu::File: target = fileMenu_; break;
      case Menu::FileNew: target = fileNew; break;
      case Menu::FileStandard:
        // Created at the first row that belongs in it, so the submenu takes that row's place
        // within the File menu. fileNew is made before the loop and therefore stands at the top.
        if (!standard) standard = menu("mnuOpenStandartWindows", 11, fileMenu_);
        target = standard;
        break;
      case Menu::Edit: target = editMenu_; break;
      case Menu::Windows: target = windowsMenu_; break;
      case Menu::Browser: target = browserMenu_; break;
      case Menu::Joint: target = jointMenu_; break;
      // Goes straight onto the bar, behind the menus created above, and has no menu to be added to
      // below.
      case Menu::MenuBar: bar->addAction(action); continue;
      case Menu::TreePopup: target = treeMenu_; break;
      case Menu::TextPopup: target = textMenu_; break;
    }
    if (r.has(MenuGapBefore)) target->addSeparator();
    target->addAction(action);
  }
  setupMenu_ = actions_.value("mnuSetup");
  recentSeparator_ = new QAction(fileMenu_);
  recentSeparator_->setSeparator(true);
  recentSeparator_->setObjectName("mnuRescentRuleSep");
  recentSeparator_->setVisible(false);
  // The separator sits just above Exit and stays hidden at first. The position depends on the
  // mnuExit row: with a null action insertAction would append instead.
  fileMenu_->insertAction(actions_.value("mnuExit"), recentSeparator_);
  // Must remain the last fixed item of this menu: fillWindowsMenu deletes everything after it.
  windowListSeparator_ = windowsMenu_->addSeparator();
  odbcSeparator_ = browserMenu_->addSeparator();

  // The toolbar pop-up never appears in the menu bar.
  toolbarMenu_ = new QMenu(this);
  toolbarMenu_->setObjectName("mnuToolBar");
  for (const ToolbarDef& def : kToolbars) {
    QAction* item = toolbarMenu_->addAction(QString::fromLatin1(def.popupCaption));
    item->setObjectName(QStringLiteral("mnuTool%1").arg(def.tag));
    item->setCheckable(true);
    // Set before the signal is connected, so taking over the present state does not call
    // setBandVisible.
    item->setChecked(bands_->bandVisible(bands_->bandOfTag(def.tag)));
    connect(item, &QAction::toggled, this, [this, tag = def.tag](bool on) {
      bands_->setBandVisible(bands_->bandOfTag(tag), on);
    });
  }
  toolbarMenu_->addSeparator();
  QAction* about = toolbarMenu_->addAction("About Zelmo");
  about->setObjectName("mnuAbout");
  connect(about, &QAction::triggered, this, [this] {
    AboutBox box(context_.registry, this);
    box.exec();
  });
}

// Runs a layout with arrangingWindows_ set. The flag is no counter: a layout that called arrange
// again would clear it while the outer one was still running.
void MainWindow::arrange(const std::function<void()>& layout) {
  arrangingWindows_ = true;
  layout();
  arrangingWindows_ = false;
}

// The open windows that are neither minimised nor hidden share the client area, none over
// another; a maximised one is shown normal first. The client area keeps its size (QMdiArea's
// own tiling grows the main window for windows whose least sizes do not fit). A window needs
// room for all of its content, its frame and title on top; given less, its content scrolls.
void MainWindow::tile(TileDirection direction) {
  arrange([this, direction] {
    QList<QMdiSubWindow*> windows;
    QList<QSize> least;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
      // Minimised and hidden windows get no tile and stay as they are, so they take no share of
      // the area.
      if (w->isMinimized() || w->isHidden()) continue;
      if (w->isMaximized()) w->showNormal();
      windows.append(w);
      // What the frame and title add to the content: a window of 420 x 330 around a widget of 410
      // x 300 gives 10 x 30. It is measured after showNormal, since a maximised window has a
      // different frame.
      const QSize frame = w->size() - w->widget()->size();
      // The largest demand wins for width and height separately. A content of at least 200 x 150
      // with a frame of 10 x 30 needs 210 x 180; a minimum size hint of 240 x 100 raises that to
      // 240 x 180.
      least.append((platform::ui::contentLeastSize(w->widget()) + frame).expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()));
    }
    // The tiles are matched to the windows by index, so tileWindows must keep the order of the
    // least sizes and return no more tiles than there are windows.
    const QList<QRect> tiles = tileWindows(mdi_->viewport()->size(), least, direction);
    for (qsizetype i = 0; i < tiles.size(); ++i) windows[i]->setGeometry(tiles[i]);
  });
}

// Lines the minimised windows up along the lower edge from the left. In an area 600 high, two of
// 160 x 30 go to (0, 570) and (160, 570).
void MainWindow::arrangeIcons() {
  arrange([this] {
    int x = 0;
    for (QMdiSubWindow* w : mdi_->subWindowList())
      if (w->isMinimized()) {
        w->move(x, mdi_->viewport()->height() - w->height());
        x += w->width();
      }
  });
}

// The arrangement commands stay; the list of open windows after them is built afresh.
void MainWindow::fillWindowsMenu() {
  // A copy of the list, because deleting an action also takes it out of the menu while the loop
  // runs.
  const QList<QAction*> items = windowsMenu_->actions();
  // Starts right behind the separator. If the separator were not in the menu, indexOf would give
  // -1 and the loop would delete the arrangement commands as well.
  for (qsizetype i = items.indexOf(windowListSeparator_) + 1; i < items.size(); ++i) delete items[i];
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  windowListSeparator_->setVisible(!windows.isEmpty());
  for (QMdiSubWindow* w : windows) {
    QAction* item = windowsMenu_->addAction(w->windowTitle());
    item->setCheckable(true);
    item->setChecked(w == mdi_->currentSubWindow());
    // The entry holds a plain pointer to its window; the list is made anew each time the menu is
    // about to show, from the windows open at that moment.
    connect(item, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
  }
}

void MainWindow::showToolbarMenu(const QPoint& globalPos) { toolbarMenu_->popup(globalPos); }

// Prepares the rename and delete items for the node and opens the menu. A key that decodes to no
// kind leaves both disabled.
void MainWindow::showTreeMenu(const QPoint& globalPos, const QString& key) {
  const DecodedNodeKey d = decodeNodeKey(key);
  for (const char* name : {"mnuRenameRule", "mnuDeleteRule"}) {
    QAction* item = menuCommand(QString::fromLatin1(name));
    item->setEnabled(!d.kind.isEmpty());
    // The handlers in bindSavingRows read the rule id from here, so it must be set before the menu
    // is shown.
    item->setData(d.id);
  }
  treeMenu_->popup(globalPos);
}

QToolBar* MainWindow::toolbar(int tag) const { return toolbars_.value(tag); }

// Gives null for a place that holds a separator, such as place 4 of toolbar 5, and for an unknown
// tag.
QAction* MainWindow::toolbarButton(int tag, int place) const {
  for (const CommandRow* r : commands_.toolbar(tag))
    if (r->tool.place == place) return actions_.value(r->id);
  return nullptr;
}

QAction* MainWindow::toolbarButton(int tag, const QString& key) const {
  const CommandRow* r = commands_.findButton(tag, key);
  return r ? actions_.value(r->id) : nullptr;
}

// Rows are found by id first; menus, separators and the toolbar pop-up's items are not in actions_
// and are found by object name among the window's children. Null when neither search succeeds.
QAction* MainWindow::menuCommand(const QString& name) const {
  if (QAction* a = actions_.value(name)) return a;
  for (QAction* a : findChildren<QAction*>(name)) return a;
  return nullptr;
}

// The table's lock-list rows, then the pane close buttons, the menus and, last, the tree tabs
// (the unlock always enables the last command).
QList<QObject*> MainWindow::lockedCommands() const {
  QList<QObject*> commands;
  for (const CommandRow& r : commands_.rows())
    if (r.has(InLockList)) commands.append(actions_.value(r.id));
  commands.append(treePane_->title()->closeButton());
  commands.append(stackPane_->closeButton());
  // The Setup item needs no entry here, as its row has InLockList. The pop-up menus are left out.
  for (QMenu* m : {fileMenu_, editMenu_, windowsMenu_, browserMenu_, jointMenu_}) commands.append(m->menuAction());
  commands.append(treePane_->tabs());
  return commands;
}

// Switches the start and step commands of toolbar 7 together, and with them their menu items;
// Cancel at place 12 keeps its state.
void MainWindow::setDebugButtons(bool enabled) {
  for (const CommandRow* r : commands_.toolbar(7))
    if (r->tool.place <= 11) actions_.value(r->id)->setEnabled(enabled);
}

// The start commands at places 1 to 4 are enabled whatever the argument; it decides the steps
// behind them. With false, places 1 to 4 are on, 6 to 10 off, and 12 is untouched.
void MainWindow::setDebugStepButtons(bool enabled) {
  for (const CommandRow* r : commands_.toolbar(7))
    if (r->tool.place <= 11) actions_.value(r->id)->setEnabled(r->tool.place <= 4 || enabled);
}

// Sets the texts on objects that already exist, so commands, menus and panes must be built first.
// It overwrites what was there and can run again after the caption table changes.
void MainWindow::applyLanguageCaptions() {
  setWindowTitle(capText(1));
  for (const auto& [action, caption] : menuCaptions_) action->setText(capText(caption));
  for (const CommandRow& r : commands_.rows()) {
    QAction* action = actions_.value(r.id);
    // A row needs at least one of the two numbers. mnuExit has caption 20 and no tooltip, so no
    // tooltip is set below; tlbSetup_Setup has caption 0 and takes 48 from its tooltip.
    action->setText(capText(r.caption ? r.caption : r.tool.tooltip));
    if (r.tool.tooltip) action->setToolTip(capText(r.tool.tooltip));
  }
  QTabWidget* tabs = treePane_->tabs();
  // In the order of the tabs, so moving a tab means moving its number. The pane must have at least
  // these four tabs.
  const int tabCaptions[] = {4, 5, 54, 6};
  for (int i = 0; i < 4; ++i) {
    tabs->setTabText(i, capText(tabCaptions[i]));
    tabs->setTabToolTip(i, capText(tabCaptions[i]));  // the whole caption of a shortened tab
  }
  updateTreeTitle();  // names the tab that is shown
  stackPane_->resultTitle()->label()->setText(capText(50));
  stackPane_->cfTitle()->label()->setText(capText(51));
  stackPane_->stackTitle()->label()->setText(capText(52));
  debugPane_->title()->label()->setText(capText(53));
  // Caption 63 heads the second column of all three lists; the first column has a caption of its
  // own in each.
  stackPane_->result()->setHeaderLabels({capText(64), capText(63)});
  stackPane_->cf()->setHeaderLabels({capText(65), capText(63)});
  stackPane_->stack()->setHeaderLabels({capText(66), capText(63)});
}

}  // namespace zelmo::shell
