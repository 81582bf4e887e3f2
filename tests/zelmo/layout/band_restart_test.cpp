// The main window's layout as the user left it comes back at the next start: the toolbar
// bands' order, rows, widths and visibility, the shares of panes that were not shown, and the
// stacks pane's proportions when a debug session shows it; a layout the settings store refuses
// never stops what the user asked for.
#include "zelmo/shell/startup.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/sample_installation.h"
#include "zelmo/language/twips.h"
#include "zelmo/shell/band_strip.h"
#include "zelmo/shell/debug_controller.h"
#include "zelmo/shell/layout_settings.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_windows.h"

#include <QAction>
#include <QHeaderView>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QToolBar>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::Status;

struct Arrangement {
  QList<int> tags;  // the toolbar of each band place
  QList<bool> rows;
  QList<int> widths;  // twips
  QList<bool> visible;
  bool operator==(const Arrangement&) const = default;
};

void PrintTo(const Arrangement& a, std::ostream* os) {
  for (int n = 0; n < a.tags.size(); ++n)
    *os << "\n  band " << n + 1 << ": toolbar " << a.tags[n] << (a.rows[n] ? " new row" : "") << " width " << a.widths[n]
        << (a.visible[n] ? "" : " hidden");
}

// The end of a drag of a splitter handle.
void letGoOf(QSplitterHandle* handle) {
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), handle->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &release);
}

class LayoutRestartTest : public ::testing::Test {
 protected:
  LayoutRestartTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) { platform::ui::ScriptedUi::install(); }

  // Starts Zelmo, reads its bands, exits the way the user's close does.
  Arrangement startAndExit(const std::function<void(MainWindow&)>& whileRunning = {}) {
    ZelmoContext context(Registry::fromEnvironment());
    std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
    EXPECT_TRUE(window);
    if (!window) return {};
    QCoreApplication::processEvents();
    Arrangement seen;
    const BandStrip* bands = window->bandStrip();
    for (int n = 1; n <= bands->bandCount(); ++n) {
      const int tag = toolbarTag(bands->toolbarOfBand(n));
      seen.tags.append(tag);
      seen.rows.append(bands->bandStartsRow(n));
      seen.widths.append(bands->bandWidthTwips(n));
      seen.visible.append(bands->bandVisible(n));
      EXPECT_EQ(window->menuCommand(QStringLiteral("mnuTool%1").arg(tag))->isChecked(), bands->bandVisible(n)) << "band " << n;
    }
    if (whileRunning) whileRunning(*window);
    window->setEndProgram([] {});
    EXPECT_TRUE(window->exitSequence());
    return seen;
  }
  void store(const QString& section, int band, const QString& value) { store(section, QStringLiteral("Tool%1").arg(band), value); }
  void store(const QString& section, const QString& key, const QString& value) {
    platform::settings::SettingsStore(Registry::fromEnvironment()).saveSetting("Zelmo", section, key, value);
  }
  QString stored(const QString& section, const QString& key) {
    return platform::settings::SettingsStore(Registry::fromEnvironment()).getSetting("Zelmo", section, key);
  }

  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
};

TEST_F(LayoutRestartTest, StoredOrderRowsWidthsAndHiddenBandsComeBack) {
  const Arrangement first = startAndExit();
  ASSERT_EQ(first.tags, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (int width : first.widths) EXPECT_GT(width, 0);

  // The user's arrangement: the bands in reverse order, rows of three, the third band wider
  // than its buttons need and the toolbar 2 hidden.
  Arrangement wanted;
  for (int n = 1; n <= 9; ++n) {
    const int tag = 10 - n;
    wanted.tags.append(tag);
    wanted.rows.append(n % 3 == 1);
    wanted.widths.append(first.widths[tag - 1] + (n == 3 ? 3000 : 0));
    wanted.visible.append(tag != 2);
    store("ToolBars\\Child", n, QString::number(tag));
    store("ToolBars\\Row", n, wanted.rows.back() ? "1" : "0");
    store("ToolBars\\Width", n, QString::number(wanted.widths.back()));
    store("ToolBars\\Visible", n, wanted.visible.back() ? "1" : "0");
  }
  EXPECT_EQ(startAndExit(), wanted);
  EXPECT_EQ(startAndExit(), wanted);  // what the exit stored is what was restored

  // Showing the hidden toolbar again is kept as well.
  startAndExit([](MainWindow& window) { window.menuCommand("mnuTool2")->trigger(); });
  wanted.visible[7] = true;
  EXPECT_EQ(startAndExit(), wanted);
}

TEST_F(LayoutRestartTest, PanesNotShownKeepTheirStoredShares) {
  const QStringList keys{"StackResultScaleMDIw", "StackCFScaleMDIw", "StackScaleMDIw", "StacksScaleMDIh", "DebugScaleMDIw"};
  const QStringList shares{"0.5", "0.3", "0.2", "0.4", "0.3"};
  for (int i = 0; i < keys.size(); ++i) store("Posicion", keys[i], shares[i]);
  // The user drags the tree pane's edge while the debugger's pane is hidden, and never shows
  // the stacks.
  startAndExit([](MainWindow& window) {
    auto* body = qobject_cast<QSplitter*>(window.treePane()->parentWidget());
    ASSERT_TRUE(body);
    body->setSizes({300, 500, 0});
    letGoOf(body->handle(1));
  });
  for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(stored("Posicion", keys[i]), shares[i]) << keys[i].toStdString();
  EXPECT_GT(stored("Posicion", "TreeScaleMDIw").toDouble(), 0.0);

  // Shown and closed again, the stacks pane stores what it showed.
  QList<double> shown;
  startAndExit([&](MainWindow& window) {
    window.menuCommand("mnuStacks")->trigger();
    QCoreApplication::processEvents();
    shown = window.stackPane()->listShares();
    window.stackPane()->closeButton()->click();
  });
  ASSERT_EQ(shown.size(), 3);
  EXPECT_NEAR(stored("Posicion", "StackResultScaleMDIw").toDouble(), shown[0], 0.001);
  EXPECT_NEAR(stored("Posicion", "StackCFScaleMDIw").toDouble(), shown[1], 0.001);
  EXPECT_NEAR(stored("Posicion", "StackScaleMDIw").toDouble(), shown[2], 0.001);
  EXPECT_GT(stored("Posicion", "StacksScaleMDIh").toDouble(), 0.0);
}

// The stacks pane as it is shown: its height over its own and the client area's, each list's
// share of the three lists' width, and each list's second-column width over its first.
struct StacksProportions {
  double height = 0;
  QList<double> lists;
  QList<double> columns;
};

StacksProportions stacksProportions(MainWindow& window) {
  const StackPane* pane = window.stackPane();
  const QList<double> shares = pane->listShares();
  const double sum = shares[0] + shares[1] + shares[2];
  QList<double> columns;
  for (const QTreeWidget* list : {pane->result(), pane->cf(), pane->stack()})
    columns.append(double(list->header()->sectionSize(1)) / list->header()->sectionSize(0));
  return {double(pane->height()) / (window.mdiArea()->height() + pane->height()),
          {shares[0] / sum, shares[1] / sum, shares[2] / sum},
          columns};
}

// Dragging either splitter between the stacks pane's lists stores the three lists' shares when
// the mouse is let go of, and the next start shows them; a list closed up by the drag opens
// again to its least width.
struct StackDragCase {
  const char* name;
  int handle;  // 1: between results and control flow, 2: between control flow and statements
  QList<double> shares;
};

void PrintTo(const StackDragCase& c, std::ostream* os) { *os << c.name; }

class StackListDrag : public LayoutRestartTest, public ::testing::WithParamInterface<StackDragCase> {};

QSplitter* stackLists(MainWindow& window) { return window.stackPane()->listSplitter(); }

QList<double> showStacks(MainWindow& window) {
  window.menuCommand("mnuStacks")->trigger();
  QCoreApplication::processEvents();
  return window.stackPane()->listShares();
}

TEST_P(StackListDrag, StoresTheListSharesThatTheNextStartShows) {
  const StackDragCase& c = GetParam();
  QList<double> dragged;
  startAndExit([&](MainWindow& window) {
    const QList<double> before = showStacks(window);
    QSplitter* lists = stackLists(window);
    const int total = lists->sizes()[0] + lists->sizes()[1] + lists->sizes()[2];
    lists->setSizes({int(total * c.shares[0]), int(total * c.shares[1]), int(total * c.shares[2])});
    letGoOf(lists->handle(c.handle));
    for (int list : {c.handle - 1, c.handle}) EXPECT_GE(lists->sizes()[list], 1700 / language::kTwipsPerPixel) << "list " << list;
    dragged = window.stackPane()->listShares();
    EXPECT_NE(dragged, before);
    // Stored at the release, before the exit stores the pane's shares again.
    EXPECT_NEAR(parseDecimalText(stored("Posicion", "StackResultScaleMDIw")), dragged[0], 0.001);
    EXPECT_NEAR(parseDecimalText(stored("Posicion", "StackCFScaleMDIw")), dragged[1], 0.001);
    EXPECT_NEAR(parseDecimalText(stored("Posicion", "StackScaleMDIw")), dragged[2], 0.001);
  });
  QList<double> restarted;
  startAndExit([&](MainWindow& window) { restarted = showStacks(window); });
  ASSERT_EQ(restarted.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(restarted[i], dragged[i], 0.01) << "list " << i;
}

INSTANTIATE_TEST_SUITE_P(Splitters, StackListDrag,
                         ::testing::Values(StackDragCase{"ResultsNarrowed", 1, {0.3, 0.59, 0.11}},
                                           StackDragCase{"StatementsWidened", 2, {0.55, 0.2, 0.25}},
                                           StackDragCase{"ResultsClosedUp", 1, {0.0, 0.8, 0.2}},
                                           StackDragCase{"StatementsClosedUp", 2, {0.4, 0.6, 0.0}}),
                         [](const ::testing::TestParamInfo<StackDragCase>& info) { return std::string(info.param.name); });

// A debug session on a complete rule, as it shows the stacks pane. The user first gives the
// window a desktop size, larger than the one it had when it was loaded.
StacksProportions debugged(MainWindow& window) {
  window.showNormal();
  window.resize(1600, 1000);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.ruleWindows().openCompleteRule("BC_Haunch"));
  window.menuCommand("mnuDebugStart0")->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.stackPane()->isVisible());
  StacksProportions seen = stacksProportions(window);
  window.menuCommand("mnuDebugCancel")->trigger();
  window.ruleWindows().closeAll();
  return seen;
}

void expectProportions(const StacksProportions& seen, double height, const QList<double>& lists,
                       const QList<double>& columns = {1.0, 1.0, 1.0}) {
  EXPECT_NEAR(seen.height, height, 0.01);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(seen.lists[i], lists[i], 0.01) << "list " << i;
  // A column is whole pixels wide: the narrowest list's share is a few hundredths off.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(seen.columns[i], columns[i], 0.05 * (1 + columns[i])) << "columns of list " << i;
}

// The stored shares as the first debug session after a start shows the stacks pane.
struct StoredStacksCase {
  const char* name;
  // "StacksScaleMDIh", "StackResultScaleMDIw", "StackCFScaleMDIw", "StackScaleMDIw", "StackResultScale",
  // "StackCFScale", "StackScale"
  QStringList stored;
  double height;
  QList<double> lists;
  QList<double> columns = {1.0, 1.0, 1.0};
};

void PrintTo(const StoredStacksCase& c, std::ostream* os) { *os << c.name; }

class StoredStacks : public LayoutRestartTest, public ::testing::WithParamInterface<StoredStacksCase> {};

TEST_P(StoredStacks, DebugSessionShowsThePaneInTheStoredProportions) {
  const StoredStacksCase& c = GetParam();
  const QStringList keys{"StacksScaleMDIh", "StackResultScaleMDIw", "StackCFScaleMDIw", "StackScaleMDIw",
                         "StackResultScale",  "StackCFScale",         "StackScale"};
  for (int i = 0; i < c.stored.size(); ++i) store("Posicion", keys[i], c.stored[i]);
  StacksProportions seen;
  startAndExit([&](MainWindow& window) { seen = debugged(window); });
  expectProportions(seen, c.height, c.lists, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, StoredStacks,
    ::testing::Values(StoredStacksCase{"NothingStored", {}, 0.25, {0.6, 0.29, 0.11}},
                      StoredStacksCase{"Stored", {"0.4", "0.5", "0.3", "0.2"}, 0.4, {0.5, 0.3, 0.2}},
                      StoredStacksCase{"CommaAndExponent", {"0,35", "4.8E-01", "0,32", "0,2"}, 0.35, {0.48, 0.32, 0.2}},
                      StoredStacksCase{"HeightAboveTheLimit", {"0.9", "0.2", "0.3", "0.5"}, 0.8, {0.2, 0.3, 0.5}},
                      StoredStacksCase{"HeightBelowTheLimit", {"0.05", "0.6", "0.29", "0.11"}, 0.2, {0.6, 0.29, 0.11}},
                      StoredStacksCase{"ListSharesScaled", {"0.3", "0.48", "0.24", "0.24"}, 0.3, {0.5, 0.25, 0.25}},
                      StoredStacksCase{"ColumnShares",
                                       {"0.3", "0.4", "0.3", "0.3", "2", "0,5", "1.5E+00"},
                                       0.3,
                                       {0.4, 0.3, 0.3},
                                       {2.0, 0.5, 1.5}}),
    [](const ::testing::TestParamInfo<StoredStacksCase>& info) { return std::string(info.param.name); });

QSplitter* centreSplitter(MainWindow& window) { return qobject_cast<QSplitter*>(window.stackPane()->parentWidget()); }

// The user's drag of the pane's top edge, without letting go yet.
void dragTopEdge(MainWindow& window, int percentOfHeight) {
  QSplitter* centre = centreSplitter(window);
  const int total = centre->sizes()[0] + centre->sizes()[1];
  centre->setSizes({total * (100 - percentOfHeight) / 100, total * percentOfHeight / 100});
}

// The user's drag of the edge between a list's columns, leaving the first column this share of
// the list's width.
void dragColumnEdge(QTreeWidget* list, double firstColumnShare) {
  list->header()->resizeSection(0, int(list->viewport()->width() * firstColumnShare));
}

// The proportions the user gives the pane during a debug session come back at the next start's
// first debug session; shown again while on screen, the pane keeps what the user made of it, and
// a list keeps its columns' proportions as its width changes.
TEST_F(LayoutRestartTest, StacksProportionsOfOneRunComeBackInTheNext) {
  StacksProportions left;
  startAndExit([&](MainWindow& window) {
    debugged(window);
    ASSERT_TRUE(centreSplitter(window));
    dragTopEdge(window, 55);
    dragColumnEdge(window.stackPane()->result(), 0.25);
    dragColumnEdge(window.stackPane()->cf(), 0.6);
    QSplitter* lists = window.stackPane()->listSplitter();
    const int width = lists->sizes()[0] + lists->sizes()[1] + lists->sizes()[2];
    lists->setSizes({width * 30 / 100, width * 30 / 100, width * 40 / 100});
    letGoOf(lists->handle(2));
    QCoreApplication::processEvents();
    left = stacksProportions(window);
    EXPECT_NEAR(left.height, 0.55, 0.01);
    expectProportions(left, left.height, left.lists, {3.0, 0.667, 1.0});
    expectProportions(debugged(window), left.height, left.lists, left.columns);
  });
  startAndExit([&](MainWindow& window) { expectProportions(debugged(window), left.height, left.lists, left.columns); });
}

// The pane's height share and its lists' column shares are stored as soon as the user lets go
// of the pane's top edge, and when the pane is closed, not only at the exit.
struct StacksStoredCase {
  const char* name;
  std::function<void(MainWindow&)> action;
};

void PrintTo(const StacksStoredCase& c, std::ostream* os) { *os << c.name; }

class StacksStored : public LayoutRestartTest, public ::testing::WithParamInterface<StacksStoredCase> {};

TEST_P(StacksStored, HeightAndColumnSharesAreStoredAtOnce) {
  startAndExit([&](MainWindow& window) {
    debugged(window);
    dragColumnEdge(window.stackPane()->result(), 0.4);
    dragColumnEdge(window.stackPane()->stack(), 0.8);
    dragTopEdge(window, 40);
    QCoreApplication::processEvents();
    const StacksProportions shown = stacksProportions(window);
    GetParam().action(window);
    EXPECT_NEAR(parseDecimalText(stored("Posicion", "StacksScaleMDIh")), shown.height, 0.01);
    const QStringList keys{"StackResultScale", "StackCFScale", "StackScale"};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(parseDecimalText(stored("Posicion", keys[i])), shown.columns[i], 0.05 * (1 + shown.columns[i]))
          << keys[i].toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(UserActions, StacksStored,
                         ::testing::Values(StacksStoredCase{"TopEdgeDragEnds",
                                                            [](MainWindow& w) { letGoOf(centreSplitter(w)->handle(1)); }},
                                           StacksStoredCase{"PaneCloses",
                                                            [](MainWindow& w) { w.stackPane()->closeButton()->click(); }}),
                         [](const ::testing::TestParamInfo<StacksStoredCase>& info) { return std::string(info.param.name); });

// What the user asked for is done even when section "Posicion" refuses the layout's shares;
// one box after it says which share was not stored, and the stored one stays.
struct RefusedShareCase {
  const char* name;
  const char* key;
  std::function<void(MainWindow&)> before;  // with the section still writable
  std::function<void(MainWindow&)> action;
  std::function<void(MainWindow&)> done;  // checks that the action was carried out
};

void PrintTo(const RefusedShareCase& c, std::ostream* os) { *os << c.name; }

class RefusedShare : public LayoutRestartTest, public ::testing::WithParamInterface<RefusedShareCase> {};

TEST_P(RefusedShare, ActionIsDoneAndTheUserIsTold) {
  const RefusedShareCase& c = GetParam();
  store("Posicion", c.key, "0.3");
  startAndExit([&](MainWindow& window) {
    if (c.before) c.before(window);
    QCoreApplication::processEvents();
    Registry registry = Registry::fromEnvironment();
    const char* section = "Software\\VB and VBA Program Settings\\Zelmo\\Posicion";
    ASSERT_EQ(registry.setReadOnly(Hive::CurrentUser, section, true), Status::Ok);
    platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
    c.action(window);
    c.done(window);
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].icon, platform::ui::Icon::Critical);
    EXPECT_TRUE(ui.shown()[0].text.contains(c.key)) << ui.shown()[0].text.toStdString();
    // Checked before the exit, which stores the shares of a stacks pane still shown.
    EXPECT_EQ(stored("Posicion", c.key), "0.3");
    ASSERT_EQ(registry.setReadOnly(Hive::CurrentUser, section, false), Status::Ok);
  });
}

QSplitter* bodySplitter(MainWindow& window) { return qobject_cast<QSplitter*>(window.treePane()->parentWidget()); }

INSTANTIATE_TEST_SUITE_P(
    UserActions, RefusedShare,
    ::testing::Values(
        RefusedShareCase{"StacksPaneCloses", "StackResultScaleMDIw",
                         [](MainWindow& w) { w.menuCommand("mnuStacks")->trigger(); },
                         [](MainWindow& w) { w.stackPane()->closeButton()->click(); },
                         [](MainWindow& w) { EXPECT_FALSE(w.stackPane()->isVisible()); }},
        RefusedShareCase{"StackListDragEnds", "StackResultScaleMDIw",
                         [](MainWindow& w) { w.menuCommand("mnuStacks")->trigger(); },
                         [](MainWindow& w) {
                           stackLists(w)->setSizes({100, 100, 300});
                           letGoOf(stackLists(w)->handle(2));
                         },
                         [](MainWindow& w) { EXPECT_GT(stackLists(w)->sizes()[2], stackLists(w)->sizes()[1]); }},
        RefusedShareCase{"TreePaneDragEnds", "TreeScaleMDIw", {},
                         [](MainWindow& w) {
                           QSplitter* body = bodySplitter(w);
                           body->setSizes({300, 500, 0});
                           letGoOf(body->handle(1));
                         },
                         [](MainWindow& w) { EXPECT_EQ(bodySplitter(w)->sizes()[0], 300); }},
        RefusedShareCase{"DebugSessionStarts", "DebugScaleMDIw",
                         [](MainWindow& w) { ASSERT_TRUE(w.ruleWindows().openCompleteRule("BC_Haunch")); },
                         [](MainWindow& w) { w.menuCommand("mnuDebugStart0")->trigger(); },
                         [](MainWindow& w) {
                           EXPECT_TRUE(w.debugPane()->isVisible());
                           EXPECT_TRUE(w.debugger().session().started());
                           EXPECT_TRUE(w.menuCommand("mnuDebug1")->isEnabled());
                         }}),
    [](const ::testing::TestParamInfo<RefusedShareCase>& info) { return std::string(info.param.name); });

// The exit goes on without a box when the layout cannot be stored: the window is going away.
TEST_F(LayoutRestartTest, ExitStoresWhatItCanWithoutABox) {
  store("Posicion", "StackResultScaleMDIw", "0.5");
  Registry registry = Registry::fromEnvironment();
  const char* section = "Software\\VB and VBA Program Settings\\Zelmo\\Posicion";
  platform::ui::ScriptedUi* ui = nullptr;
  startAndExit([&](MainWindow& window) {
    window.menuCommand("mnuStacks")->trigger();
    window.menuCommand("mnuTool2")->trigger();  // hides the second toolbar
    QCoreApplication::processEvents();
    ASSERT_EQ(registry.setReadOnly(Hive::CurrentUser, section, true), Status::Ok);
    ui = &platform::ui::ScriptedUi::install();
  });
  ASSERT_EQ(registry.setReadOnly(Hive::CurrentUser, section, false), Status::Ok);
  ASSERT_TRUE(ui);
  EXPECT_TRUE(ui->shown().empty());
  EXPECT_EQ(stored("Posicion", "StackResultScaleMDIw"), "0.5");
  EXPECT_EQ(stored("ToolBars\\Visible", "Tool2"), "0");  // a later step still ran
}

}  // namespace
}  // namespace zelmo::shell
