// The debugger's commands of the main window.
#include "zelmo/shell/debug_controller.h"

#include "zelmo/debugger/token_check.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language/twips.h"
#include "zelmo/shell/debug_presenter.h"
#include "zelmo/shell/layout_store.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStyle>

namespace zelmo::shell {

using debugger::DebugSession;

namespace {
// The width that shows the listing's longest row beside the column of the branch boxes and the
// mark and status lists (which have fixed widths).
int listingWidth(const DebugPane& pane) {
  int width = pane.branchColumnWidth();
  const QListWidget* listing = pane.listing();
  width += pane.marks()->maximumWidth() + pane.syntax()->maximumWidth();
  width += 2 * listing->frameWidth() + listing->sizeHintForColumn(0);
  return width + listing->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
}  // namespace

using language::kTwipsPerPixel;

namespace {

editor::RuleWindow* findOpenRule(RuleWindows& windows, const QString& id) {
  editor::RuleWindow* open = windows.findOpen(editor::WindowKind::Complete, id);
  return open ? open : windows.findOpen(editor::WindowKind::Sub, id);
}

template <typename List>
bool listed(const List& list, const QString& id) {
  return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.jointId == id; });
}

}  // namespace

bool DebugRuleSource::isRuleAvailable(const QString& id) {
  return findOpenRule(window_.ruleWindows(), id) || context_.ruleBase.findRule(id) >= 0;
}

// The current text of the rule's window, so that unsaved edits are debugged; a rule that is
// not open yet is opened in a window of its own.
std::optional<debugger::RuleText> DebugRuleSource::findRule(const QString& id) {
  RuleWindows& windows = window_.ruleWindows();
  editor::RuleWindow* window = findOpenRule(windows, id);
  const rulebase::RuleBase& base = context_.ruleBase;
  if (!window && (listed(base.completeRuleList, id) || listed(base.emptyRuleList, id)))
    window = windows.openCompleteRule(id);
  else if (!window && listed(base.subRuleList, id))
    window = windows.openSubRule(id);
  if (!window) return std::nullopt;
  const auto part = [window](int index) { return window->editor(index)->ruleText(); };
  if (window->kind() == editor::WindowKind::Sub) return debugger::RuleText{false, part(0), {}, {}, {}, {}};
  return debugger::RuleText{true, part(0), part(1), part(5), part(6), part(7)};
}

DebugController::DebugController(MainWindow& window, ZelmoContext& context)
    : window_(window),
      context_(context),
      host_(context.lookup(), context.references),
      rules_(window, context),
      presenter_(new DebugPresenter(window.debugPane(), window.stackPane(), &window)) {
  const ConnectionStringLookup lookup = context.lookup();
  session_ = std::make_unique<DebugSession>(DebugSession::Services{
      *presenter_, [](int n) { return msgText(n); }, host_, rules_,
      [this](const QString& token) { return debugger::isListedTokenValid(token, host_); },
      [] { return int(language::setupSettings().tab); }, [lookup] { return debugger::loadSignatures(lookup); }});
  presenter_->setSession(session_.get());
  presenter_->questionOpen = [this](bool open) { holdDebugButtons(open); };
  presenter_->hideControl = [this](QWidget* control) { window_.hideKeepingActiveWindow(control); };
}

// While a branch question waits, the debug toolbar rests and only Cancel is at hand; when it
// closes, every button gets back the state it had (the running command keeps its lock).
void DebugController::holdDebugButtons(bool hold) {
  if (!hold) {
    for (const auto& [action, enabled] : heldButtons_)
      if (action) action->setEnabled(enabled);
    heldButtons_.clear();
    return;
  }
  for (const commands::CommandRow* row : window_.commandTable().toolbar(7))
    if (QAction* action = window_.toolbarButton(7, row->tool.place)) {
      heldButtons_.append({action, action->isEnabled()});
      action->setEnabled(row->id == u"mnuDebugCancel");
    }
}

DebugController::~DebugController() = default;

void DebugController::bindCommands(commands::CommandTable& table) {
  for (int mode = 0; mode < 4; ++mode)
    table.bind(QStringLiteral("mnuDebugStart%1").arg(mode), [this, mode](commands::Workbench&) { start(mode); });
  table.bind("mnuDebug1", [this](commands::Workbench&) { forward(&DebugSession::step); });
  table.bind("mnuDebug10", [this](commands::Workbench&) { forward(&DebugSession::tenSteps); });
  table.bind("mnuDebugMark", [this](commands::Workbench&) { forward(&DebugSession::runToMark); });
  table.bind("mnuDebugBack", [this](commands::Workbench&) { back(&DebugSession::stepBack); });
  table.bind("mnuDebugBackMark", [this](commands::Workbench&) { back(&DebugSession::backToMark); });
  table.bind("mnuDebugCancel", [this](commands::Workbench&) { cancel(); });
}

debugger::ActiveWindow DebugController::activeWindow(QString& id) const {
  if (!window_.mdiArea()->currentSubWindow()) return debugger::ActiveWindow::None;
  const editor::RuleWindow* rule = window_.ruleWindows().active();
  if (!rule || rule->kind() != editor::WindowKind::Complete) return debugger::ActiveWindow::Other;
  id = rule->ruleId();
  return debugger::ActiveWindow::CompleteRule;
}

void DebugController::start(int mode) {
  QString id;
  const debugger::ActiveWindow active = activeWindow(id);
  {
    commands::CommandLockGuard guard(window_.commandLock());
    presenter_->hideBranchBoxes();
    if (active == debugger::ActiveWindow::CompleteRule) {
      window_.showStacksPane();
      window_.debugPane()->show();
    }
    QMdiSubWindow* debugged = window_.mdiArea()->currentSubWindow();
    session_->start(mode, active, id);
    // The pane opens as wide as its listing's rows need, within its limits.
    if (window_.debugPane()->isVisible()) layoutDebugPane(listingWidth(*window_.debugPane()));
    // The sub rules the listing opened stay open behind the rule being debugged.
    if (debugged) window_.mdiArea()->setActiveSubWindow(debugged);
    host_.reset();
  }
  window_.setDebugButtons(true);
  window_.setDebugStepButtons(session_->started());
}


// The debug pane takes at most half of the main window's width and at least 2500 twips; its
// share is remembered with the window positions.
void DebugController::layoutDebugPane(int wantedWidth) {
  QWidget* pane = window_.debugPane();
  auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
  if (!splitter) return;
  const int index = splitter->indexOf(pane);
  QList<int> sizes = splitter->sizes();
  const int total = std::max(1, window_.width());
  const int width = std::clamp(std::max(sizes[index], wantedWidth), 2500 / kTwipsPerPixel, std::max(2500 / kTwipsPerPixel, total / 2));
  const int change = width - sizes[index];
  sizes[index] = width;
  // The width comes from the client area in the middle first, the tree pane keeping its own.
  for (int i : {1, 0, 2})
    if (i != index && i < sizes.size() && sizes[i] > change) {
      sizes[i] -= change;
      break;
    }
  splitter->setSizes(sizes);
  // The session starts even when the share cannot be stored.
  storeLayout(context_.settings, {{"Posicion", "DebugScaleMDIw", QString::number(double(width) / total)}});
}

void DebugController::forward(void (DebugSession::*command)()) {
  {
    commands::CommandLockGuard guard(window_.commandLock());
    ((*session_).*command)();
    // No database stays open between commands: saving and the exit's compaction need them.
    host_.reset();
  }
  if (std::exchange(cancelAfterStep_, false)) endRun();
}

void DebugController::back(void (DebugSession::*command)()) { ((*session_).*command)(); }

void DebugController::cancel() {
  if (presenter_->waiting()) {
    // The step that waits ends first; the run is cancelled once it has returned.
    cancelAfterStep_ = true;
    session_->interrupt();
    presenter_->abandon();
    return;
  }
  endRun();
}

void DebugController::endRun() {
  session_->cancel();
  window_.setDebugStepButtons(false);
  presenter_->hideBranchBoxes();
  window_.hideKeepingActiveWindow(window_.debugPane());
}

}  // namespace zelmo::shell
