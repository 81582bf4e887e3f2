// The main window TFall: toolbar, menus, drawing choosers, the model grid's place and the
// status bar, over the program state it owns.
#pragma once

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

#include "tarsel/model/drawing_chooser.h"
#include "tarsel/model/program_state.h"

class QAction;
class QLabel;
class QTableView;
class QToolButton;

namespace tarsel {

// Window titles of the two modes (both begin with a blank) and the application titles.
inline constexpr const char* kMainTitle = " Диспетчер Серия ЛУ. Металл";
inline constexpr const char* kCatalogueTitle = " Профили и материалы";
inline constexpr const char* kMainApplicationTitle = "ЛУ.Металл";
inline constexpr const char* kCatalogueApplicationTitle = "Профили и материалы";
// The message a second start posts to the running instance (WM_USER + 2000).
inline constexpr unsigned kRestoreMessage = 3024;
// What a second start says when the running instance does not take that message.
inline constexpr const char* kRunningInstanceNotAnswering =
    "Программа уже запущена, но не отвечает. Дождитесь её или закройте её и запустите программу снова.";

class CommandContext;
class GridModel;

class TFall : public QMainWindow {
  Q_OBJECT
 public:
  // Runs the start-up (FormCreate) over the registry for a program lying in exeFolder.
  TFall(const platform::registry::Registry& registry, const QString& exeFolder, QWidget* parent = nullptr);
  ~TFall() override;

  ProgramState& state() { return *state_; }

  // The command of a tool button or menu item name ("TBreadmdb", "MIreadm", ...).
  QAction* command(const QString& name) const { return actions_.value(name); }
  // What the commands of the table get to work with.
  CommandContext& commandContext() const { return *context_; }
  // Replaces what a command does, over its row's handler; runs guarded like every handler.
  // New commands give their handler in their command-table row instead.
  void setCommandHandler(const QString& name, std::function<void()> handler);

  // State above 9 enables the model commands, any other value disables them.
  void EnableCommands(int state);
  int commandState() const { return commandState_; }

  // Handles the single-instance message: restores the application (and the catalogue window in
  // the catalogue mode). True when the message was handled.
  bool AppMessage(unsigned message);

  // The catalogue window of the catalogue mode, when it is the program's only window.
  void setCatalogueWindow(QWidget* catalogue) { catalogue_ = catalogue; }

  // The menu "&Справка", hidden in the normal mode.
  QMenu* helpMenu() const { return helpMenu_; }

  DrawingChooser* CBmodels = nullptr;
  DrawingChooser* CBwdraw = nullptr;
  QToolButton* Button2 = nullptr;
  QTableView* dxDBGrid1 = nullptr;  // a GridView over gridModel()
  GridModel* gridModel() const { return grid_; }
  QLabel* statusPanels[4] = {};

  // Handler of the window's own command About.
  void MIaboutClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildCommands();
  void buildDrawingChoosers();
  void runCommand(const QString& id);
  void FormShow();

  std::unique_ptr<ProgramState> state_;
  QHash<QString, QAction*> actions_;
  QHash<QString, std::function<void()>> handlers_;
  QMenu* helpMenu_ = nullptr;
  int commandState_ = 0;
  bool weldButtonVisibleAtStart_ = true;
  bool shownOnce_ = false;
  QWidget* catalogue_ = nullptr;
  GridModel* grid_ = nullptr;
  CommandContext* context_ = nullptr;
};

// The window whose commands run in this context.
TFall& windowOf(CommandContext& context);

}  // namespace tarsel
