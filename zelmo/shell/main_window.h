// Zelmo's main window: the MDI frame with the toolbar bands, the menus, the tree, debugger
// and stack panes and the status bar; its load finishes the start-up, its close runs the exit.
#pragma once

#include "zelmo/commands/command_lock.h"
#include "zelmo/commands/command_table.h"
#include "zelmo/commands/workbench.h"
#include "zelmo/shell/window_tiling.h"
#include "zelmo/shell/zelmo_context.h"

#include <QMainWindow>
#include <QHash>
#include <QMap>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;

namespace zelmo::bitmaps {
struct ExplorerServices;
}

namespace zelmo::prompts {
class PromptBrowser;
}

namespace zelmo::shell {

using commands::CommandLock;
using commands::CommandLockGuard;

class BandStrip;
class DatabaseTool;
class DebugController;
class DebugPane;
class LogoBanner;
struct LayoutSetting;
class RuleTreeController;
class RuleSaving;
class RuleWindows;
class StackPane;
class TreePane;

class MainWindow : public QMainWindow, public commands::Workbench {
  Q_OBJECT
 public:
  // The providers add their subsystems' rows to the command table before the menus and
  // toolbars are built from it.
  explicit MainWindow(ZelmoContext& context, const std::vector<commands::CommandProvider>& providers = {});
  ~MainWindow() override;

  // The load sequence: layout, captions, preferences, trees, remembered rules. The splash
  // (when given) is closed at its end.
  void load(QWidget* splash = nullptr);
  // Every caption, tooltip and title from the caption table.
  void applyLanguageCaptions();

  // The exit sequence of the File menu and the close box; returns true when the program
  // ends (the user did not cancel the saving of changed rules).
  bool exitSequence();
  // Called when the exit ends the program; by default it quits the event loop.
  void setEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

  // The workbench that command handlers see.
  QWidget* mainWidget() override { return this; }
  CommandLock& commandLock() override { return lock_; }
  bool hasActiveChild() const override;
  rulebase::RuleBase& ruleBase() override;
  platform::settings::SettingsStore& settings() override;
  void notAvailable(const commands::CommandRow& row) override;

  const commands::CommandTable& commandTable() const { return commands_; }
  // The commands in locking order: the table's lock list, the panes' close buttons, the menus
  // and the tree tabs.
  QList<QObject*> lockedCommands() const;
  // Toolbar by tag 1..9, and its button by place (1-based, separators counted) or key.
  QToolBar* toolbar(int tag) const;
  QAction* toolbarButton(int tag, int place) const;
  QAction* toolbarButton(int tag, const QString& key) const;
  QAction* menuCommand(const QString& name) const;  // by object name, e.g. "mnuExit"
  void setDebugButtons(bool enabled);
  void setDebugStepButtons(bool enabled);

  BandStrip* bandStrip() const { return bands_; }
  TreePane* treePane() const { return treePane_; }
  DebugPane* debugPane() const { return debugPane_; }
  StackPane* stackPane() const { return stackPane_; }
  // Shows the stacks pane (the Stacks command, and a debug session that starts); the first
  // showing after the load or after the pane was closed takes the stored proportions.
  void showStacksPane();
  // Hides a pane or a control of this window. Where the focus was inside it, it goes back to the
  // active child window, not along the focus chain, which may lead into another rule window and
  // bring that one to the front.
  void hideKeepingActiveWindow(QWidget* widget);
  QMdiArea* mdiArea() const { return mdi_; }
  ZelmoContext& context() const { return context_; }
  DebugController& debugger() const { return *debugger_; }
  QLabel* statusPanel(int n) const;  // 1 to 3
  QMenu* fileMenu() const { return fileMenu_; }
  const QList<DataSource>& dataSources() const { return dataSources_; }
  QStringList rememberedMenuEntries() const;

  RuleWindows& ruleWindows() const { return *ruleWindows_; }
  DatabaseTool& databaseTool() const { return *databaseTool_; }

  // The reload of the rule base (Trees command); keeps the loaded base when the load fails.
  void reloadRuleBase();

 signals:
  // The reference lists or the prompt texts changed during the run (an import wrote tables or
  // texts, the prompt browser wrote a row): whatever checks rule tokens reads them again.
  void referencesChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Exit;

  void addShellRows(commands::CommandTable& table);
  void bindRuleWindowRows();
  void bindSavingRows();
  // The description, author and category of the active rule (rule_detail_commands.cpp).
  void bindRuleDetailRows();
  void editRuleDescriptions();
  void editRuleAuthor();
  void moveRuleToCategory();
  // Export, import, the prompt browser and the picture explorer (exchange_commands.cpp).
  void bindExchangeRows();
  void bindBrowserRows();
  void importRules(const std::function<QString(const QString&)>& databasePath);
  // What Zelmo holds of the databases follows what an import wrote: data tables (the table
  // catalogue, the model roles), prompt and caption texts, rules and categories.
  void followImport(bool tables, bool texts, bool rules);
  // Prompt or caption texts were written (by an import, or by `writer`, a browser that shows
  // them already): the other open browsers and the rule windows' checks read them again.
  void followTextWrites(const prompts::PromptBrowser* writer);
  bitmaps::ExplorerServices bitmapServices();
  void connectBitmapPicker();
  // The designer on the active complete rule (designer_command.cpp).
  void openDesigner();
  // Pane widths from the stored shares (main_window_layout.cpp).
  void restorePaneLayout();
  // The stacks pane's height and its lists' widths from the stored shares, once it is shown.
  void restoreStacksLayout();
  // The toolbar bands in the stored order, rows and visibility; false when nothing usable is
  // stored. Their stored widths follow once the bands have been fitted to their buttons.
  bool placeStoredToolbarBands();
  void restoreBandWidths();
  // The tree and debug panes' width shares, stored when a drag of their splitter ends.
  void storePaneShares();
  // The stacks pane's lists' width shares, stored when a drag of a splitter between them ends;
  // with the pane's height share and the lists' column shares, as the pane shows them (stored
  // when a drag of the pane's top edge ends, when the pane closes and at the exit).
  QList<LayoutSetting> stackListShares() const;
  QList<LayoutSetting> stackRatios() const;
  void buildCommands(const std::vector<commands::CommandProvider>& providers);
  void buildPanes();
  void buildToolbars();
  void buildMenus();
  void buildStatusBar();
  void notAvailableText(const QString& what);
  void runGuarded(const std::function<void()>& handler);
  void arrange(const std::function<void()>& layout);
  void tile(TileDirection direction);
  void arrangeIcons();
  void reopenRememberedRules(bool addMenuItems);
  void closeTreePane();
  void closeStacksPane();
  void updateTreeTitle();
  void showToolbarMenu(const QPoint& globalPos);
  void showTreeMenu(const QPoint& globalPos, const QString& key);
  void fillWindowsMenu();
  void fitToolbarBands();

  ZelmoContext& context_;
  CommandLock lock_;
  std::unique_ptr<RuleTreeController> trees_;
  std::unique_ptr<RuleSaving> saving_;
  std::unique_ptr<DebugController> debugger_;
  RuleWindows* ruleWindows_ = nullptr;
  DatabaseTool* databaseTool_ = nullptr;
  std::function<void()> endProgram_;

  QMdiArea* mdi_ = nullptr;
  BandStrip* bands_ = nullptr;
  commands::CommandTable commands_;
  QHash<QString, QAction*> actions_;  // by row id
  QMap<int, QToolBar*> toolbars_;
  QProgressBar* loadProgressMDI_ = nullptr;
  LogoBanner* picLogo_ = nullptr;
  TreePane* treePane_ = nullptr;
  DebugPane* debugPane_ = nullptr;
  StackPane* stackPane_ = nullptr;
  QSplitter* bodySplitter_ = nullptr;
  QSplitter* centreSplitter_ = nullptr;
  QLabel* panels_[3] = {};
  QMenu* fileMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* windowsMenu_ = nullptr;
  QMenu* browserMenu_ = nullptr;
  QMenu* jointMenu_ = nullptr;
  QAction* setupMenu_ = nullptr;
  QAction* recentSeparator_ = nullptr;
  QAction* odbcSeparator_ = nullptr;
  QAction* windowListSeparator_ = nullptr;
  QList<QAction*> recentRules_;
  QMenu* toolbarMenu_ = nullptr;
  QMenu* treeMenu_ = nullptr;
  QMenu* textMenu_ = nullptr;
  QList<std::pair<QAction*, int>> menuCaptions_;  // the menus' own actions and caption numbers
  QList<DataSource> dataSources_;
  // The next showing of the stacks pane takes the stored shares: set at the load and when the
  // pane is closed, cleared once a showing took them.
  bool restoreStackLayout_ = false;
  bool arrangingWindows_ = false;  // a Windows-menu arrangement is running
  int lastTreeButton_ = 0;
};

}  // namespace zelmo::shell
