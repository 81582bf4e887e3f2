// The main window: commands from the command table, drawing choosers, grid and status bar.
#include "tarsel/model/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/guarded.h"
#include "platform/ui/icon_theme.h"
#include "tarsel/link/autocad_link.h"
#include "tarsel/model/command_table.h"
#include "tarsel/model/grid_commands.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/window_command_context.h"

namespace tarsel {

namespace {

// The ampersand marks the letter used with Alt. The empty string after the switch serves only a
// value outside the enumeration.
QString menuTitle(CommandMenu menu) {
  switch (menu) {
    case CommandMenu::Model: return QStringLiteral("&Модель");
    case CommandMenu::Table: return QStringLiteral("&Таблица");
    case CommandMenu::Settings: return QStringLiteral("&Настройки");
    case CommandMenu::Help: return QStringLiteral("&Справка");
  }
  return {};
}

// How a command's tool button looks: a picture of the desktop's icon theme where one fits the
// command, else a short text (the statements by their usual abbreviations); the tool tip and the
// menu keep the full caption. So the toolbar fits the window's default width.
struct ToolbarLook {
  const char* id;
  const char* icon;  // theme icon name; empty: the short text
  const char* text;
};
// The id must equal the id of a row in the command table, letter case included. A command missing
// here still gets its button, with its caption as text and no picture.
constexpr ToolbarLook kToolbarLooks[] = {
    {"TBreadmdb", "document-import", "Считать"},   {"TBmark", "draw-highlight", "Подсветка"},
    {"TBpart2rec", "view-list-details", "Модель->Список"}, {"TBmhide", "view-hidden", "Структура"},
    {"TBmhide2", "object-group", "Группы"},      {"TBautomark", "tag-new", "Автомаркировка"},
    {"TBcateg", "view-list-tree", "Категории"},  {"TBmake_tsm", "", "ТСМ"},
    {"TBvedotprel", "", "ВОЭ"},                  {"TBac71", "", "АС7-1"},
    {"TBac72", "", "АС7-2"},                     {"TBac73", "", "АС7-3"},
    {"TBvedel_new", "", "ВЭ"},                   {"TBspecLast", "", "СОЭ"},
    {"TBvmm_new", "", "ВММ"},                    {"TBvms", "", "ВСШ"},
    {"TBcover", "", "Покрытия"},                 {"TBvybmet", "", "Выборка"},
    {"TBexcel", "x-office-spreadsheet", "Excel"}, {"TBconfig", "configure", "Настройки"},
    {"TBbconfig", "database-index", "Профили"},
};

const ToolbarLook* toolbarLook(const QString& id) {
  for (const ToolbarLook& look : kToolbarLooks)
    if (id == QLatin1String(look.id)) return &look;
  return nullptr;
}

// The About box: the picture, two name labels (empty), version and build.
void showAboutBox(QWidget* owner) {
  // The box lives on the stack and owns its labels and buttons as children, so all of them go when
  // exec() returns. exec() blocks until the user closes the box.
  QDialog box(owner);
  box.setWindowTitle(QStringLiteral(" О программе"));
  auto* layout = new QVBoxLayout(&box);
  auto* picture = new QLabel(&box);
  picture->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  for (int i = 0; i < 2; ++i) layout->addWidget(new QLabel(QString(), &box));
  for (const QString& text : {QStringLiteral("2010"), QStringLiteral("150310")}) {
    auto* label = new QLabel(text, &box);
    label->setStyleSheet(QStringLiteral("color: gray"));
    layout->addWidget(label, 0, Qt::AlignHCenter);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
}

}  // namespace

// Builds the whole window first and runs the start-up over it afterwards. When no host is found
// the constructor stops halfway: the window exists with its commands disabled, and FormShow()
// reports the reason and closes it.
TFall::TFall(const platform::registry::Registry& registry, const QString& exeFolder, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), state_(std::make_unique<ProgramState>()) {
  // Errors of AutoCAD's calls and of the databases reach the user in Russian, with what to do.
  platform::ui::setErrorText([](const std::exception& e) { return tarsel::errorText(e); });
  // ... in boxes titled as every other box of the program.
  platform::ui::setErrorTitle([] { return tarsel::applicationTitle(); });
  setObjectName(QStringLiteral("Fall"));
  resize(1000, 600);
  // Fills actions_, which EnableCommands() reads further down, so it has to come first.
  buildCommands();
  buildDrawingChoosers();

  grid_ = new GridModel(this);
  auto* grid = new GridView(this);
  grid->setGridModel(grid_);
  dxDBGrid1 = grid;
  setCentralWidget(grid);
  // Made before the start-up, because runCommand() dereferences it whenever a command's handler
  // comes from the table.
  context_ = makeWindowCommandContext(*this);

  const int widths[4] = {150, 150, 100, 50};
  const QString texts[4] = {QStringLiteral(" Типов отпр. марок:"), QStringLiteral(" Всего отпр. марок:"), QString(), QString()};
  for (int i = 0; i < 4; ++i) {
    statusPanels[i] = new QLabel(texts[i], this);
    statusPanels[i]->setMinimumWidth(widths[i]);  // wider when the text needs it: no number is cut
    statusBar()->addWidget(statusPanels[i]);
  }

  // In the initial layout every model command is disabled.
  weldButtonVisibleAtStart_ = true;
  // Runs once the actions exist and before the start-up, so the model commands are disabled even
  // if the constructor returns early.
  EnableCommands(0);
  state_->startUp(registry, exeFolder);
  // Nothing runs after a failed detection: the window only says so when shown, and closes.
  if (state_->HostTarget < 0) return;
  // Materials and highlight settings are read from the state, so they can reach the grid only
  // after startUp() has run.
  grid_->setMaterials(state_->MaterialKeys, state_->MaterialRunNames);
  grid_->setLook({state_->settings.highlightMarks, state_->settings.highlightColour});
  // From here on handlers are attached to a complete window: the grid's commands first, then the
  // extensions, and the setups of the command table last.
  installGridCommands(*this, *grid_, *grid);
  applyMainWindowExtensions(*this);
  runCommandSetups(*context_);
}

TFall::~TFall() = default;

void TFall::buildCommands() {
  // The theme is chosen before the loop below looks up icons by name.
  platform::ui::useDesktopIconTheme();
  auto* toolbar = addToolBar(QStringLiteral("Команды"));
  toolbar->setObjectName(QStringLiteral("ToolBar1"));
  toolbar->setMovable(false);
  // Lets each command row find its menu by its CommandMenu value. A new menu has to be added to
  // the list below and to menuTitle() too, else the lookup yields a null pointer.
  QHash<CommandMenu, QMenu*> menus;
  for (CommandMenu m : {CommandMenu::Model, CommandMenu::Table, CommandMenu::Settings, CommandMenu::Help})
    menus[m] = menuBar()->addMenu(menuTitle(m));
  helpMenu_ = menus[CommandMenu::Help];

  for (const CommandSpec& c : mainWindowCommands()) {
    // Menu and toolbar share one action per command, so enabling, checking or renaming it shows in
    // both places.
    auto* action = new QAction(c.caption, this);
    action->setObjectName(c.id);
    action->setToolTip(c.hint);
    action->setCheckable(c.checkable);
    // The lambda keeps its own copy of the id, and runCommand() looks the handler up at each
    // click. A handler set later therefore takes effect without a new connection.
    const QString id = c.id;
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    // A command with hiddenButton gets no button, but its tool button name is still registered
    // below, so command() finds it.
    const bool onToolbar = !c.toolButton.isEmpty() && !c.hiddenButton;
    // Every command the toolbar shows is in a menu as well.
    if (!c.menuItem.isEmpty() || onToolbar) menus[c.menu]->addAction(action);
    // The same action is entered under its menu name and its button name. EnableCommands()
    // searches by the id, so the id has to be one of these two names for the command to be
    // switched.
    if (!c.menuItem.isEmpty()) actions_.insert(c.menuItem, action);
    if (!c.toolButton.isEmpty()) actions_.insert(c.toolButton, action);
    if (!onToolbar) continue;
    const ToolbarLook* look = toolbarLook(c.id);
    // fromTheme() gives a null icon when the theme lacks the name. The button then falls back to
    // the short text, exactly as for rows with an empty icon name.
    const QIcon icon = look && *look->icon ? QIcon::fromTheme(QString::fromLatin1(look->icon)) : QIcon();
    action->setIcon(icon);
    if (look) action->setIconText(QString::fromUtf8(look->text));
    toolbar->addAction(action);
    // The button exists only after addAction() has made it. Its style is set per button, because
    // pictures and texts are mixed on one toolbar.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
      button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  }
}

void TFall::buildDrawingChoosers() {
  auto* bar = new QToolBar(QStringLiteral("Чертежи"), this);
  bar->setObjectName(QStringLiteral("DrawingBar"));
  bar->setMovable(false);
  // The break must come before addToolBar(), so that the choosers start a second row under the
  // command buttons.
  addToolBarBreak();
  addToolBar(bar);
  bar->addWidget(new QLabel(QStringLiteral(" Модель "), bar));
  CBmodels = new DrawingChooser(bar);
  CBmodels->setObjectName(QStringLiteral("CBmodels"));
  CBmodels->setMinimumWidth(220);
  bar->addWidget(CBmodels);
  bar->addWidget(new QLabel(QStringLiteral("  Рабочий чертеж "), bar));
  CBwdraw = new DrawingChooser(bar);
  CBwdraw->setObjectName(QStringLiteral("CBwdraw"));
  CBwdraw->setMinimumWidth(220);
  bar->addWidget(CBwdraw);
  Button2 = new QToolButton(bar);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setText(QStringLiteral("..."));
  Button2->setToolTip(QStringLiteral("Обновить список открытых чертежей"));
  bar->addWidget(Button2);
}

void TFall::setCommandHandler(const QString& name, std::function<void()> handler) {
  // A name that findCommand() knows is replaced by the id of its row, since runCommand() searches
  // by id. An unknown name is stored as given. Setting a handler again replaces the earlier one.
  const CommandSpec* c = findCommand(name);
  handlers_.insert(c ? c->id : name, std::move(handler));
}

void TFall::runCommand(const QString& id) {
  platform::ui::guarded([&] {
    // A handler set at run time wins over the one in the table row. With neither, the user is told
    // that the command is not available yet.
    if (auto it = handlers_.constFind(id); it != handlers_.constEnd()) {
      (*it)();
      return;
    }
    const CommandSpec* c = findCommand(id);
    if (c && c->handler) {
      c->handler(*context_);
      return;
    }
    // The caption is shown without its menu ampersand. An id with no table row is shown as it
    // stands.
    ShowInfo(QStringLiteral("Команда \"%1\" пока недоступна.").arg(c ? QString(c->caption).remove(QLatin1Char('&')) : id));
  });
}

void TFall::EnableCommands(int state) {
  commandState_ = state;
  // commandEnabled() decides for each row, and commands without an action are skipped. Unchecking
  // the grouping action afterwards sends toggled but not triggered, so it does not run the
  // grouping command.
  for (const CommandSpec& c : mainWindowCommands())
    if (QAction* a = actions_.value(c.id)) a->setEnabled(commandEnabled(c, state, weldButtonVisibleAtStart_));
  // Grouping is released in every state.
  if (QAction* group = actions_.value(QStringLiteral("TBmhide2"))) group->setChecked(false);
}

bool TFall::AppMessage(unsigned message) {
  // False tells the caller that the message was not meant for this window.
  if (message != kRestoreMessage) return false;
  // The catalogue window comes to the front only in the catalogue mode and once
  // setCatalogueWindow() has been called. Otherwise the main window does.
  QWidget* front = state_->catalogueMode() && catalogue_ ? catalogue_ : static_cast<QWidget*>(this);
  // showNormal() is used only on a minimized or hidden window, so a maximized one keeps its size.
  if (front->isMinimized() || !front->isVisible()) front->showNormal();
  front->raise();
  front->activateWindow();
  return true;
}

void TFall::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends this event again after each hiding, but FormShow() must run only once.
  if (shownOnce_) return;
  shownOnce_ = true;
  // Boxes wait until the window is on the screen.
  QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFall::FormShow() {
  // Catches up on the failed detection at which the constructor returned. close() leads into
  // closeEvent(), so the clean-up also runs after a start-up cut short.
  if (state_->HostTarget < 0) {
    ShowInfo(hostMissingText(state_->host));
    close();
    return;
  }
  // Problems gathered before the window was visible are shown together in one box, one per line.
  const QStringList problems = state_->takeProblems();
  if (!problems.isEmpty()) ShowInfo(problems.join(QLatin1Char('\n')));
}

void TFall::closeEvent(QCloseEvent* event) {
  // The program's own database is closed before the two connections are dropped. Zs56 may not
  // exist, and if it does, its shared connections are set to null too, so that it does not hold on
  // to them. The close is never refused.
  state_->closeOwnDatabase();
  state_->ADOConBase.reset();
  state_->ADOConProf.reset();
  if (state_->Zs56) state_->Zs56->setSharedConnections(nullptr, nullptr);
  event->accept();
}

// The cast is unchecked, so a context passed here must have a TFall as its parent.
TFall& windowOf(CommandContext& context) { return *static_cast<TFall*>(context.parent()); }

void TFall::MIaboutClick() { showAboutBox(this); }

}  // namespace tarsel
