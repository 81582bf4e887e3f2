// The main window's structure, its load sequence, the tree and stack panes' commands, the
// rule-base reload and the exit.
#include "zelmo/shell/main_window.h"

#include "platform/db/db.h"
#include "platform/ui/events.h"
#include "platform/ui/guarded.h"
#include "platform/ui/ui_services.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language/twips.h"
#include "zelmo/rulebase/rule_base_loader.h"
#include "zelmo/shell/band_strip.h"
#include "zelmo/shell/check_commands.h"
#include "zelmo/shell/command_keys.h"
#include "zelmo/shell/database_tool.h"
#include "zelmo/shell/debug_controller.h"
#include "zelmo/shell/function_help.h"
#include "zelmo/shell/layout_settings.h"
#include "zelmo/shell/layout_store.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/remembered_rules.h"
#include "zelmo/shell/rule_saving.h"
#include "zelmo/shell/rule_trees.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/session_exit.h"
#include "zelmo/shell/text_tables.h"
#include "zelmo/shell/undo_snapshots.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo::shell {

namespace {
using language::kTwipsPerPixel;
const QString kApp = language::kSettingsApp;

double readDecimal(const QString& text, double fallback) {
  bool ok = false;
  const double v = QString(text).replace(u',', u'.').toDouble(&ok);
  return ok ? v : fallback;
}
}  // namespace

MainWindow::MainWindow(ZelmoContext& context, const std::vector<commands::CommandProvider>& providers)
    : context_(context), endProgram_([] { QCoreApplication::exit(0); }) {
  setObjectName("MDIZelmo");
  buildCommands(providers);
  buildPanes();
  buildToolbars();
  buildMenus();
  buildStatusBar();
  lock_.setCommands(lockedCommands());
  ruleWindows_ = new RuleWindows(mdi_, context_, lock_, [this](int panel, const QString& text) {
    if (QLabel* label = statusPanel(panel)) label->setText(text);
  }, this);
  ruleWindows_->services().textMenu = [this](const QPoint& at) { textMenu_->popup(at); };
  ruleWindows_->services().functionHelp = [this](const QString& name) {
    runGuarded([&] {
      FunctionHelpWindow help(loadFunctionHelp(context_.lookup(), name), this);
      help.exec();
    });
  };
  connectBitmapPicker();
  QList<QKeySequence> shortcuts;
  for (QAction* action : std::as_const(actions_))
    if (!action->shortcut().isEmpty()) shortcuts.append(action->shortcut());
  new CommandKeys(*this, shortcuts);
  databaseTool_ = new DatabaseTool(context_.registry, context_.settings, this);
  debugger_ = std::make_unique<DebugController>(*this, context_);
  debugger_->bindCommands(commands_);
  bindCheckCommands(commands_, *this);
  trees_ = std::make_unique<RuleTreeController>(
      treePane_->trees(), context_.ruleBase,
      RuleTreeActions{[this](const QString& kind, const QString& id, int tab) { ruleWindows_->openFromTree(kind, id, tab); },
                      [this](int position, int count) {
                        loadProgressMDI_->setRange(1, std::max(1, count));
                        loadProgressMDI_->setValue(position);
                      }});
  saving_ = std::make_unique<RuleSaving>(this, context_, *ruleWindows_, [this] { trees_->fillRuleTrees(); },
                                         [this](int panel, const QString& text) {
                                           if (QLabel* label = statusPanel(panel)) label->setText(text);
                                         });
  ruleWindows_->setSaver([this](editor::RuleWindow& window) {
    return saving_->save(window, saving::SaveCall::SaveAll) == saving::SaveResult::Saved ? SaveOutcome::Saved
                                                                                       : SaveOutcome::Failed;
  });
}

MainWindow::~MainWindow() {
  // The rule windows close while the child widgets go; their activation signals must not reach
  // this window, which is half destroyed by then.
  if (mdi_) mdi_->disconnect();
}

void MainWindow::buildPanes() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bands_ = new BandStrip(central);
  connect(bands_, &BandStrip::contextMenuRequested, this, &MainWindow::showToolbarMenu);
  layout->addWidget(bands_);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  loadProgressMDI_ = new QProgressBar(central);
  loadProgressMDI_->setObjectName("loadProgressMDI");
  loadProgressMDI_->setOrientation(Qt::Vertical);
  loadProgressMDI_->setTextVisible(false);
  loadProgressMDI_->setFixedWidth(195 / kTwipsPerPixel);
  loadProgressMDI_->hide();
  body->addWidget(loadProgressMDI_);
  picLogo_ = new LogoBanner("picLogo", QString(), central);
  picLogo_->setFixedWidth(300 / kTwipsPerPixel);
  body->addWidget(picLogo_);

  bodySplitter_ = new QSplitter(Qt::Horizontal, central);
  treePane_ = new TreePane(bodySplitter_);
  centreSplitter_ = new QSplitter(Qt::Vertical, bodySplitter_);
  mdi_ = new QMdiArea(centreSplitter_);
  mdi_->setObjectName("mdiArea");
  stackPane_ = new StackPane(centreSplitter_);
  stackPane_->hide();
  debugPane_ = new DebugPane(bodySplitter_);
  debugPane_->hide();
  bodySplitter_->addWidget(treePane_);
  bodySplitter_->addWidget(centreSplitter_);
  bodySplitter_->addWidget(debugPane_);
  bodySplitter_->setStretchFactor(1, 1);
  // The side panes keep their limits while the user drags their edges (the widest is set with
  // the window's width); a share stored after a drag is thus within them too.
  for (QWidget* side : {static_cast<QWidget*>(treePane_), static_cast<QWidget*>(debugPane_)})
    side->setMinimumWidth(2500 / kTwipsPerPixel);
  bodySplitter_->setChildrenCollapsible(false);  // the panes close by their buttons only
  setMinimumSize(13300 / kTwipsPerPixel, 5000 / kTwipsPerPixel);
  bodySplitter_->setSizes({3216 / kTwipsPerPixel, 600, 4185 / kTwipsPerPixel});
  centreSplitter_->setSizes({400, 2500 / kTwipsPerPixel});
  body->addWidget(bodySplitter_, 1);
  layout->addLayout(body, 1);
  setCentralWidget(central);

  connect(treePane_->title()->closeButton(), &QToolButton::clicked, this, [this] { runGuarded([this] { closeTreePane(); }); });
  connect(stackPane_->closeButton(), &QToolButton::clicked, this, [this] { runGuarded([this] { closeStacksPane(); }); });
  connect(treePane_->tabs(), &QTabWidget::currentChanged, this, [this] { updateTreeTitle(); });
  const RuleTreeSet& trees = treePane_->trees();
  for (RuleTree* tree : {trees.comRul, trees.subRul, trees.nulRul, trees.categorie}) {
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
      runGuarded([&] { trees_->onRuleNodeClick(RuleTree::keyOf(item), 1, false); });
    });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
      runGuarded([&] { trees_->onRuleNodeClick(RuleTree::keyOf(item), 1, true); });
    });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
      showTreeMenu(tree->viewport()->mapToGlobal(pos), RuleTree::keyOf(tree->itemAt(pos)));
    });
  }
}

QLabel* MainWindow::statusPanel(int n) const { return n >= 1 && n <= 3 ? panels_[n - 1] : nullptr; }

void MainWindow::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatBar");
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QStringLiteral("panel%1").arg(i + 1));
    panels_[i]->setMinimumWidth(i == 0 ? 260 : 160);
    bar->addWidget(panels_[i], i == 0 ? 2 : 1);
  }
  auto* time = new QLabel(bar);
  auto* date = new QLabel(bar);
  bar->addPermanentWidget(time);
  bar->addPermanentWidget(date);
  auto tick = [time, date] {
    const QDateTime now = QDateTime::currentDateTime();
    time->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    date->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
  };
  tick();
  auto* clock = new QTimer(this);
  connect(clock, &QTimer::timeout, this, tick);
  clock->start(1000);
}

void MainWindow::runGuarded(const std::function<void()>& handler) { platform::ui::guarded(handler); }

bool MainWindow::hasActiveChild() const { return mdi_->currentSubWindow() != nullptr; }
rulebase::RuleBase& MainWindow::ruleBase() { return context_.ruleBase; }
platform::settings::SettingsStore& MainWindow::settings() { return context_.settings; }

void MainWindow::notAvailable(const commands::CommandRow& row) {
  notAvailableText(capText(row.caption ? row.caption : row.tool.tooltip));
}

void MainWindow::notAvailableText(const QString& what) {
  platform::ui::current().messageBox(what.trimmed() + ":\nthis command is not available yet.", capText(1),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Information);
}

void MainWindow::load(QWidget* splash) {
  // The data sources of the Browser menu.
  dataSources_ = listAllDataSources(context_.connections, context_.registry);
  for (int i = 0; i < dataSources_.size(); ++i) {
    QAction* item = browserMenu_->addAction(dataSources_[i].name);
    item->setObjectName(QStringLiteral("mnuODBC%1").arg(i + 1));
    item->setData(dataSources_[i].path);
    connect(item, &QAction::triggered, this, [this, i] { runGuarded([&] { databaseTool_->open(dataSources_[i].path); }); });
  }
  odbcSeparator_->setVisible(!dataSources_.isEmpty());

  fitToolbarBands();
  restoreBandWidths();
  picLogo_->setCaption("Zelmo");
  restoreStackLayout_ = true;  // the first showing of the stacks pane takes the stored shares

  const QString storedWidth = context_.settings.getSetting(kApp, "Posicion", "MDIZelmow");
  const QString storedHeight = context_.settings.getSetting(kApp, "Posicion", "MDIZelmoh");
  if (storedWidth.isEmpty() && storedHeight.isEmpty()) {
    // A first start: most of the screen, which a window manager that does not maximise shows too.
    if (const QScreen* shown = screen()) setGeometry(firstStartGeometry(shown->availableGeometry(), minimumSize()));
  } else {
    resize(int(readDecimal(storedWidth, 13301) / kTwipsPerPixel), int(readDecimal(storedHeight, 5001) / kTwipsPerPixel));
  }
  applyLanguageCaptions();

  setDebugStepButtons(false);
  treePane_->hide();
  showMaximized();
  platform::ui::processEvents();
  restorePaneLayout();

  language::setupSettings() = language::setup_load::loadSetup(context_.settings);

  treePane_->tabs()->setEnabled(false);
  platform::ui::processEvents();
  panels_[0]->setText(msgText(128));
  {
    CommandLockGuard guard(lock_);
    trees_->fillRuleTrees();
    reopenRememberedRules(true);
  }
  panels_[0]->clear();
  treePane_->tabs()->setEnabled(true);
  treePane_->show();
  platform::ui::processEvents();
  loadProgressMDI_->hide();
  // Reopening the remembered rules' windows ("RuleLastStart" 1) comes with the rule windows;
  // until then their menu items and tree branches are restored above.
  if (splash) splash->close();
}

void MainWindow::fitToolbarBands() {
  for (int band = 1; band <= bands_->bandCount(); ++band) bands_->fitBand(band);
}

void MainWindow::updateTreeTitle() {
  QTabWidget* tabs = treePane_->tabs();
  treePane_->title()->label()->setText(capText(49) + " - " + tabs->tabText(tabs->currentIndex()));
}

void MainWindow::reopenRememberedRules(bool addMenuItems) {
  const QList<RememberedRule> rules =
      resolveRememberedRules(readRememberedRules(context_.settings), context_.ruleBase);
  for (const RememberedRule& rule : rules) {
    if (addMenuItems) {
      recentSeparator_->setVisible(true);
      auto* item = new QAction(rule.entry, fileMenu_);
      item->setObjectName(QStringLiteral("mnuRescentRule%1").arg(recentRules_.size() + 1));
      fileMenu_->insertAction(menuCommand("mnuExit"), item);
      connect(item, &QAction::triggered, this, [this, entry = rule.entry] {
        runGuarded([&] {
          CommandLockGuard guard(lock_);
          ruleWindows_->openRemembered(entry);
        });
      });
      recentRules_.append(item);
    }
    const QString prefix = rule.kind == u"CR" ? QStringLiteral("ComRul")
                           : rule.kind == u"NR" ? QStringLiteral("NulRul")
                                                : QStringLiteral("SubRul");
    trees_->onRuleNodeClick(prefix + "_" + rule.id, 0, false);
  }
}

QStringList MainWindow::rememberedMenuEntries() const {
  QStringList entries;
  for (const QAction* a : recentRules_) entries.append(a->text());
  return entries;
}

void MainWindow::showStacksPane() {
  stackPane_->show();
  // Shown again while on screen, the pane keeps the proportions the user gave it.
  if (!restoreStackLayout_) return;
  restoreStackLayout_ = false;
  restoreStacksLayout();
}

void MainWindow::hideKeepingActiveWindow(QWidget* widget) {
  const QWidget* focus = focusWidget();
  if (focus && (focus == widget || widget->isAncestorOf(focus))) ruleWindows_->focusActive();
  widget->hide();
}

// Back from a box or another program with no control holding the focus (the command lock took
// it from the tree, say), the window would give it to the first control in the focus chain that
// takes it: that may be the editor of another rule window, which would come to the front.
void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !focusWidget() && ruleWindows_)
    ruleWindows_->focusActive();
}

void MainWindow::closeTreePane() {
  hideKeepingActiveWindow(treePane_);
  const RuleTreeSet& trees = treePane_->trees();
  for (RuleTree* tree : {trees.categorie, trees.comRul, trees.subRul, trees.nulRul}) tree->removeAllNodes();
}

void MainWindow::closeStacksPane() {
  // The pane closes even when its shares cannot be stored; the user is told after it closed.
  const QList<LayoutSetting> ratios = stackPane_->isVisible() ? stackRatios() : QList<LayoutSetting>();
  hideKeepingActiveWindow(stackPane_);
  restoreStackLayout_ = true;  // shown again, it takes the shares stored just now
  picLogo_->update();
  storeLayout(context_.settings, ratios);
}

void MainWindow::reloadRuleBase() {
  closeTreePane();
  loadProgressMDI_->show();
  treePane_->tabs()->setCurrentIndex(3);
  treePane_->tabs()->setEnabled(false);
  platform::ui::processEvents();

  // Loaded into a fresh rule base that replaces the current one only when every step worked.
  rulebase::RuleBase fresh;
  fresh.authorList = context_.ruleBase.authorList;
  fresh.defaultOwner = context_.ruleBase.defaultOwner;
  rulebase::RuleBaseLoader loader(context_.lookup(), fresh);
  auto step = [this](int caption) {
    panels_[0]->setText(capText(caption));
    platform::ui::processEvents();
  };
  auto bar = [this](int position, int count) {
    loadProgressMDI_->setRange(1, std::max(1, count));
    loadProgressMDI_->setValue(position);
  };
  try {
    step(232);
    loader.loadCategories();
    step(233);
    loader.loadRuleIndex();
    step(234);
    loader.loadRuleParts(bar);
    step(236);
    loader.resolveDependsOn(bar);
    step(235);
    loader.buildUsedBy(bar);
    step(237);
    loader.classifyRules();
    context_.ruleBase = std::move(fresh);
  } catch (const std::exception& e) {
    platform::ui::current().messageBox(QString::fromUtf8(e.what()), msgText(48), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
  }
  panels_[0]->setText(msgText(128));
  platform::ui::processEvents();
  trees_->fillRuleTrees();
  reopenRememberedRules(false);
  loadProgressMDI_->hide();
  treePane_->show();
  if (const QStringList faulty = trees_->faultyCategories(); !faulty.isEmpty())
    platform::ui::current().messageBox(msgText(17) + "\n" + "\n" + faulty.join(u'\n'), msgText(1),
                                       platform::ui::Buttons::Ok, platform::ui::Icon::Information);
  panels_[0]->clear();
  treePane_->tabs()->setEnabled(true);
}

// The exit steps as this window carries them out.
class MainWindow::Exit : public ExitSteps {
 public:
  explicit Exit(MainWindow& w) : w_(w) {}
  // A stacks pane that is not on screen has no proportions of its own: the ones stored when
  // it was last closed stay.
  void writeStackRatios() override {
    if (w_.stackPane_->isVisible()) store(w_.stackRatios());
  }
  void writeWindowSize() override {
    // The size the load gives back with resize(): the window without its frame, so that it
    // does not grow by the frame at every start.
    if (w_.isMaximized() || w_.isMinimized()) return;
    store({{"Posicion", "MDIZelmow", QString::number(w_.width() * kTwipsPerPixel)},
           {"Posicion", "MDIZelmoh", QString::number(w_.height() * kTwipsPerPixel)}});
  }
  // The open rule windows that hold a named rule, complete-rule windows first.
  QStringList rememberedEntries() override {
    QStringList entries;
    for (const editor::RuleWindow* window : w_.ruleWindows_->openWindows())
      if (!window->neverNamed() && !window->ruleId().trimmed().isEmpty())
        entries.append((window->kind() == editor::WindowKind::Complete ? "CR-" : "SR-") + window->ruleId());
    return entries;
  }
  void writeRememberedRules(const QStringList& entries) override {
    shell::writeRememberedRules(w_.context_.settings, entries);
  }
  // Keeps the program open unless every chosen window was saved or the user chose No.
  bool saveAllRules() override { return !w_.saving_->saveAll(true); }
  void writeToolbarBands() override {
    QList<LayoutSetting> bands;
    for (int n = 1; n <= w_.bands_->bandCount(); ++n) {
      const QString key = "Tool" + QString::number(n);
      bands.append({"ToolBars\\Child", key, QString::number(toolbarTag(w_.bands_->toolbarOfBand(n)))});
      bands.append({"ToolBars\\Row", key, w_.bands_->bandStartsRow(n) ? "1" : "0"});
      bands.append({"ToolBars\\Width", key, QString::number(w_.bands_->bandWidthTwips(n))});
      bands.append({"ToolBars\\Visible", key, w_.bands_->bandVisible(n) ? "1" : "0"});
    }
    store(bands);
  }
  void compactRuleDatabase() override { shell::compactRuleDatabase(w_.context_.lookup(), w_.context_.openedRules); }
  void processEvents() override { platform::ui::processEvents(); }

 private:
  // A refused write ends its step only: the exit logs it and goes on.
  void store(const QList<LayoutSetting>& settings) { writeLayout(w_.context_.settings, settings); }

  MainWindow& w_;
};

bool MainWindow::exitSequence() {
  undo_bas::deleteSnapshots(QString());
  Exit steps(*this);
  const bool cancelled = saveSessionOnExit(steps, [](const QString& step, const QString& error) {
    qWarning("Zelmo exit: %s failed: %s", qPrintable(step), qPrintable(error));
  });
  if (cancelled) return false;
  endProgram_();
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window never closes itself: the exit decides whether the program ends.
  event->ignore();
  runGuarded([this] { exitSequence(); });
}

}  // namespace zelmo::shell
