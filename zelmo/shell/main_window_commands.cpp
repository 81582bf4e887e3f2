// The main window's commands: toolbars, menus and pop-up menus with their caption numbers,
// the command-lock inventory, and the handlers that live in the main window.
#include "zelmo/shell/main_window.h"

#include "platform/ui/guarded.h"
#include "zelmo/shell/band_strip.h"
#include "zelmo/shell/panes.h"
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

struct ButtonDef {
  const char* key;  // "-" for a separator
  int tooltip;
  const char* glyph;
};
struct ToolbarDef {
  int tag;
  const char* name;
  const char* popupCaption;
  std::vector<ButtonDef> buttons;
};

const std::vector<ToolbarDef>& toolbarDefs() {
  static const std::vector<ToolbarDef> defs = {
      {1, "tlbRules", "Rules",
       {{"NewComRul", 57, "C+"}, {"NewSubRul", 58, "S+"}, {"NewCat", 59, "K+"}, {"ActCat", 7, "K"},
        {"Find", 8, "?"}, {"FindToDo", 22, "?!"}, {"OpenText", 9, "Op"}, {"ReOpen", 10, "Re"}}},
      {2, "tlbCompare", "Compare", {{"Info", 14, "i"}, {"Compare", 55, "<>"}, {"Author", 280, "Au"}}},
      {3, "tlbSave", "Save",
       {{"RuleDB", 15, "S"}, {"AsRuleDB", 16, "S.."}, {"AllRuleDB", 17, "SA"}, {"RuleTXT", 18, "Ex"},
        {"RuleTXTSelect", 67, "Ex+"}, {"RenameRule", 270, "Rn"}, {"DeleteRule", 271, "Del"}}},
      {4, "tlbTrees", "Windows", {{"Tree", 12, "Tr"}, {"Stacks", 13, "St"}}},
      {5, "tlbEdit", "Edit",
       {{"Find", 23, "F"}, {"Next", 24, "F>"}, {"Replace", 250, "R"}, {"-", 0, ""}, {"Cut", 25, "Ct"},
        {"Copy", 26, "Cp"}, {"Paste", 27, "Ps"}, {"-", 0, ""}, {"Undo", 257, "Un"}, {"-", 0, ""},
        {"BreakIn", 275, "B+"}, {"BreakOut", 276, "B-"}, {"-", 0, ""}, {"CommentIn", 277, "r+"},
        {"CommentOut", 278, "r-"}}},
      {6, "tlbFormat", "Format", {{"Format", 47, "Fm"}, {"Syntaxe", 45, "Sx"}, {"Dependies", 46, "Dp"}}},
      {7, "tlbDebug", "Debugger",
       {{"P", 60, "P"}, {"TPQ", 282, "TQ"}, {"TPG", 283, "TG"}, {"TPS", 284, "TS"}, {"-", 0, ""},
        {"1plus", 40, "1>"}, {"10plus", 41, "10>"}, {"Mark", 42, ">|"}, {"1minus", 43, "<1"},
        {"Markminus", 285, "|<"}, {"-", 0, ""}, {"Cancel", 44, "X"}}},
      {8, "tlbDesigner", "Property sheet", {{"Designer", 56, "Ds"}}},
      {9, "tlbSetup", "Setup", {{"Setup", 48, "Se"}}},
  };
  return defs;
}

// A button picture: the command's short sign on a small tile.
QIcon glyphIcon(const QString& text, int tag) {
  static const QColor colours[] = {"#2e6da4", "#6a4c93", "#2b8a3e", "#8a6d3b", "#495057",
                                   "#a61e4d", "#c92a2a", "#0b7285", "#5f3dc4"};
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colours[(tag - 1) % 9]);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 20, 20), 4, 4);
  QFont font = p.font();
  font.setPixelSize(text.size() > 2 ? 8 : 10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, text);
  return QIcon(pixmap);
}

}  // namespace

void MainWindow::buildToolbars() {
  for (const ToolbarDef& def : toolbarDefs()) {
    auto* toolbar = new QToolBar(QString::fromLatin1(def.popupCaption), this);
    toolbar->setObjectName(QString::fromLatin1(def.name));
    toolbar->setProperty("tag", def.tag);
    toolbar->setIconSize(QSize(22, 22));
    toolbar->setMovable(false);
    QList<ToolbarButton> buttons;
    for (const ButtonDef& b : def.buttons) {
      const QString key = QString::fromLatin1(b.key);
      QAction* action = nullptr;
      if (key == u"-") {
        action = toolbar->addSeparator();
      } else {
        action = toolbar->addAction(glyphIcon(QString::fromLatin1(b.glyph), def.tag), key);
        action->setObjectName(QString::fromLatin1(def.name) + "_" + key);
        connect(action, &QAction::triggered, this, [this, tag = def.tag, key] { onToolbarButton(tag, key); });
        captioned_.append({action, b.tooltip, true});
      }
      buttons.append({key, b.tooltip, action});
    }
    toolbars_.insert(def.tag, toolbar);
    buttons_.insert(def.tag, buttons);
    bands_->addBand(toolbar, def.tag == 1 || def.tag == 5 || def.tag == 7);
  }
}

QAction* MainWindow::addCommand(QMenu* menu, const QString& name, int caption, std::function<void()> handler) {
  QAction* action = menu->addAction(QString());
  action->setObjectName(name);
  if (caption > 0) captioned_.append({action, caption, false});
  connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { runGuarded(handler); });
  return action;
}

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  auto later = [this](int caption) { return [this, caption] { notAvailable(capText(caption)); }; };
  auto menu = [&](const QString& name, int caption) {
    QMenu* m = bar->addMenu(QString());
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    captioned_.append({m->menuAction(), caption, false});
    return m;
  };

  fileMenu_ = menu("mnuFile", 2);
  QMenu* fileNew = fileMenu_->addMenu(QString());
  fileNew->menuAction()->setObjectName("mnuFileNew");
  captioned_.append({fileNew->menuAction(), 3, false});
  addCommand(fileNew, "mnuCompletRule", 4, later(4));
  addCommand(fileNew, "mnuSubRule", 5, later(5));
  addCommand(fileNew, "mnuCategorie", 6, later(6));
  addCommand(fileMenu_, "mnucategorieForActualRule", 7, later(7));
  addCommand(fileMenu_, "mnuSearch", 8, later(8));
  addCommand(fileMenu_, "mnuOpen", 9, later(9));
  addCommand(fileMenu_, "mnuReLoad", 10, later(10));
  QMenu* standard = fileMenu_->addMenu(QString());
  standard->menuAction()->setObjectName("mnuOpenStandartWindows");
  captioned_.append({standard->menuAction(), 11, false});
  addCommand(standard, "mnuTreeS", 12, [this] { reloadRuleBase(); });
  addCommand(standard, "mnuStacks", 13, [this] { showStacksPane(); });
  addCommand(fileMenu_, "mnuInfo", 14, later(14));
  addCommand(fileMenu_, "mnuSaveDB", 15, later(15));
  addCommand(fileMenu_, "mnuSaveAsDB", 16, later(16));
  addCommand(fileMenu_, "mnuSaveAllDB", 17, later(17));
  addCommand(fileMenu_, "mnuSaveTXT", 18, later(18));
  addCommand(fileMenu_, "mnuExportAll", 67, later(67));
  addCommand(fileMenu_, "mnuRenamingRule", 270, later(270));
  addCommand(fileMenu_, "mnuDeletingRule", 271, later(271));
  addCommand(fileMenu_, "mnuOpenRescent", 19, later(19));
  recentSeparator_ = fileMenu_->addSeparator();
  recentSeparator_->setObjectName("mnuRescentRuleSep");
  recentSeparator_->setVisible(false);
  addCommand(fileMenu_, "mnuExit", 20, [this] { exitSequence(); });

  editMenu_ = menu("mnuEdit", 21);
  addCommand(editMenu_, "mnuSearchToDo", 22, later(22));
  addCommand(editMenu_, "mnuWordFind", 23, later(23))->setShortcut(QKeySequence("Ctrl+F"));
  addCommand(editMenu_, "mnuWordNext", 24, later(24))->setShortcut(QKeySequence("F3"));
  addCommand(editMenu_, "mnuWordChange", 279, later(279))->setShortcut(QKeySequence("Ctrl+H"));
  addCommand(editMenu_, "mnuCut", 25, later(25))->setShortcut(QKeySequence("Ctrl+X"));
  addCommand(editMenu_, "mnuCopy", 26, later(26))->setShortcut(QKeySequence("Ctrl+C"));
  addCommand(editMenu_, "mnuPaste", 27, later(27))->setShortcut(QKeySequence("Ctrl+V"));
  addCommand(editMenu_, "mnuUndo", 290, later(290))->setShortcut(QKeySequence("Ctrl+U"));

  windowsMenu_ = menu("mnuWindows", 28);
  connect(windowsMenu_, &QMenu::aboutToShow, this, &MainWindow::fillWindowsMenu);

  browserMenu_ = menu("mnuDatabase", 34);
  addCommand(browserMenu_, "mnuPromptCaption", 38, later(38));
  addCommand(browserMenu_, "mnuZelmoBitmap", 309, later(309));
  odbcSeparator_ = browserMenu_->addSeparator();

  jointMenu_ = menu("mnuDebug", 39);
  const int startCaptions[] = {60, 282, 283, 284};
  for (int i = 0; i < 4; ++i) addCommand(jointMenu_, QStringLiteral("mnuDebugStart%1").arg(i), startCaptions[i], later(startCaptions[i]));
  addCommand(jointMenu_, "mnuDebug1", 40, later(40));
  addCommand(jointMenu_, "mnuDebug10", 41, later(41));
  addCommand(jointMenu_, "mnuDebugMark", 42, later(42));
  addCommand(jointMenu_, "mnuDebugBack", 43, later(43));
  addCommand(jointMenu_, "mnuDebugBackMark", 285, later(285));
  addCommand(jointMenu_, "mnuDebugCancel", 44, later(44));
  jointMenu_->addSeparator();
  addCommand(jointMenu_, "mnuSyntaxe", 45, later(45));
  addCommand(jointMenu_, "mnuDependencies", 46, later(46));
  addCommand(jointMenu_, "mnuFormating", 47, later(47));

  setupMenu_ = bar->addAction(QString());
  setupMenu_->setObjectName("mnuSetup");
  captioned_.append({setupMenu_, 48, false});
  connect(setupMenu_, &QAction::triggered, this, [this] { notAvailable(capText(48)); });

  // The pop-up menus never appear in the menu bar.
  toolbarMenu_ = new QMenu(this);
  toolbarMenu_->setObjectName("mnuToolBar");
  for (const ToolbarDef& def : toolbarDefs()) {
    QAction* item = toolbarMenu_->addAction(QString::fromLatin1(def.popupCaption));
    item->setObjectName(QStringLiteral("mnuTool%1").arg(def.tag));
    item->setCheckable(true);
    item->setChecked(true);
    connect(item, &QAction::toggled, this, [this, tag = def.tag](bool on) {
      bands_->setBandVisible(bands_->bandOfTag(tag), on);
    });
  }
  toolbarMenu_->addSeparator();
  QAction* about = toolbarMenu_->addAction("About Zelmo");
  about->setObjectName("mnuAbout");
  connect(about, &QAction::triggered, this, [this] { notAvailable("About Zelmo"); });

  treeMenu_ = new QMenu(this);
  treeMenu_->setObjectName("mnuInTree");
  addCommand(treeMenu_, "mnuInTreeIn0", 8, later(8));
  addCommand(treeMenu_, "mnuInTreeIn1", 22, later(22));
  addCommand(treeMenu_, "mnuRenameRule", 270, later(270));
  addCommand(treeMenu_, "mnuDeleteRule", 271, later(271));

  textMenu_ = new QMenu(this);
  textMenu_->setObjectName("mnuXXXText");
  addCommand(textMenu_, "mnuCutText", 25, later(25));
  addCommand(textMenu_, "mnuCopyText", 26, later(26));
  addCommand(textMenu_, "mnuPasteText", 27, later(27));
}

void MainWindow::fillWindowsMenu() {
  windowsMenu_->clear();
  auto arrange = [this](const QString& name, int caption, std::function<void()> f) {
    addCommand(windowsMenu_, name, 0, std::move(f))->setText(capText(caption));
  };
  arrange("mnuTileHorizontally", 29, [this] {
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    const int h = windows.isEmpty() ? 0 : mdi_->viewport()->height() / int(windows.size());
    for (int i = 0; i < windows.size(); ++i) windows[i]->setGeometry(0, i * h, mdi_->viewport()->width(), h);
  });
  arrange("mnuTileVertically", 30, [this] { mdi_->tileSubWindows(); });
  arrange("mnuTileCascade", 31, [this] { mdi_->cascadeSubWindows(); });
  arrange("mnuTileArange", 32, [this] {
    int x = 0;
    for (QMdiSubWindow* w : mdi_->subWindowList())
      if (w->isMinimized()) {
        w->move(x, mdi_->viewport()->height() - w->height());
        x += w->width();
      }
  });
  arrange("mnuTileIconize", 33, [this] {
    for (QMdiSubWindow* w : mdi_->subWindowList()) w->showMinimized();
  });
  arrange("mnuCloseAll", 292, [this] { mdi_->closeAllSubWindows(); });
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (!windows.isEmpty()) windowsMenu_->addSeparator();
  for (QMdiSubWindow* w : windows) {
    QAction* item = windowsMenu_->addAction(w->windowTitle());
    item->setCheckable(true);
    item->setChecked(w == mdi_->currentSubWindow());
    connect(item, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
  }
}

void MainWindow::onToolbarButton(int tag, const QString& key) {
  runGuarded([&] {
    if (tag == 4 && key == u"Tree") {
      CommandLockGuard guard(lock_);
      reloadRuleBase();
    } else if (tag == 4 && key == u"Stacks") {
      showStacksPane();
    } else {
      for (const ToolbarButton& b : buttons_.value(tag))
        if (b.key == key) notAvailable(capText(b.tooltip));
    }
  });
}

void MainWindow::showToolbarMenu(const QPoint& globalPos) { toolbarMenu_->popup(globalPos); }

void MainWindow::showTreeMenu(const QPoint& globalPos, const QString& key) {
  const DecodedNodeKey d = decodeNodeKey(key);
  for (const char* name : {"mnuRenameRule", "mnuDeleteRule"}) {
    QAction* item = menuCommand(QString::fromLatin1(name));
    item->setEnabled(!d.kind.isEmpty());
    item->setData(d.id);
  }
  treeMenu_->popup(globalPos);
}

QToolBar* MainWindow::toolbar(int tag) const { return toolbars_.value(tag); }

QAction* MainWindow::toolbarButton(int tag, int place) const {
  const QList<ToolbarButton> buttons = buttons_.value(tag);
  return place >= 1 && place <= buttons.size() ? buttons[place - 1].action : nullptr;
}

QAction* MainWindow::toolbarButton(int tag, const QString& key) const {
  for (const ToolbarButton& b : buttons_.value(tag))
    if (b.key == key) return b.action;
  return nullptr;
}

QAction* MainWindow::menuCommand(const QString& name) const {
  for (QMenu* m : {fileMenu_, editMenu_, windowsMenu_, browserMenu_, jointMenu_, toolbarMenu_, treeMenu_, textMenu_})
    if (m)
      if (QAction* a = m->findChild<QAction*>(name)) return a;
  for (QAction* a : findChildren<QAction*>(name)) return a;
  return nullptr;
}

QList<QObject*> MainWindow::lockedCommands() const {
  QList<QObject*> commands;
  const std::vector<std::pair<int, std::vector<int>>> places = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8}}, {2, {1, 2, 3}},       {3, {1, 2, 3, 4, 5, 6, 7}},
      {4, {1, 2}},                   {5, {1, 2, 3, 5, 6, 7, 9, 11, 12, 14, 15}},
      {6, {1, 2, 3}},                {7, {1, 2, 3, 4, 6, 7, 8, 9, 10, 12}},
      {8, {1}},                      {9, {1}}};
  for (const auto& [tag, list] : places)
    for (int place : list) commands.append(toolbarButton(tag, place));
  commands.append(treePane_->title()->closeButton());
  commands.append(stackPane_->closeButton());
  commands.append(fileMenu_->menuAction());
  commands.append(editMenu_->menuAction());
  commands.append(menuCommand("mnuFormating"));
  commands.append(menuCommand("mnuSyntaxe"));
  commands.append(windowsMenu_->menuAction());
  commands.append(browserMenu_->menuAction());
  commands.append(jointMenu_->menuAction());
  commands.append(setupMenu_);
  commands.append(treePane_->tabs());
  return commands;
}

void MainWindow::setDebugButtons(bool enabled) {
  for (int place = 1; place <= 11; ++place)
    if (QAction* a = toolbarButton(7, place)) a->setEnabled(enabled);
}

void MainWindow::setDebugStepButtons(bool enabled) {
  for (int place = 1; place <= 11; ++place)
    if (QAction* a = toolbarButton(7, place)) a->setEnabled(place <= 4 || enabled);
}

void MainWindow::applyLanguageCaptions() {
  setWindowTitle(capText(1));
  for (const Captioned& c : captioned_) {
    auto* action = qobject_cast<QAction*>(c.object);
    if (!action) continue;
    if (c.tooltip) action->setToolTip(capText(c.number));
    else action->setText(capText(c.number));
  }
  QTabWidget* tabs = treePane_->tabs();
  const int tabCaptions[] = {4, 5, 54, 6};
  for (int i = 0; i < 4; ++i) tabs->setTabText(i, capText(tabCaptions[i]));
  treePane_->title()->label()->setText(capText(49) + " - " + capText(6));
  stackPane_->resultTitle()->label()->setText(capText(50));
  stackPane_->cfTitle()->label()->setText(capText(51));
  stackPane_->stackTitle()->label()->setText(capText(52));
  debugPane_->title()->label()->setText(capText(53));
  stackPane_->result()->setHeaderLabels({capText(64), capText(63)});
  stackPane_->cf()->setHeaderLabels({capText(65), capText(63)});
  stackPane_->stack()->setHeaderLabels({capText(66), capText(63)});
}

}  // namespace zelmo::shell
