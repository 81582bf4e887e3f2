// Opening, placing, activating and closing the rule windows.
#include "zelmo/shell/rule_detail_dialogs.h"
#include "zelmo/shell/rule_windows.h"

#include <QPushButton>

#include "platform/ui/events.h"
#include "platform/ui/ui_services.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language/twips.h"
#include "zelmo/editor/part_layout.h"
#include "zelmo/rulebase/stored_rule.h"
#include "zelmo/shell/text_tables.h"
#include "zelmo/shell/undo_snapshots.h"
#include "zelmo/shell/zelmo_context.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <algorithm>
#include <limits>

namespace zelmo::shell {

using language::kTwipsPerPixel;

using editor::RuleWindow;
using editor::WindowKind;

namespace {
constexpr int kCascadeStep = 300 / kTwipsPerPixel;  // 300 twips

// One row of the part per line at the user's margin, until the language tools give theirs.
QString plainLayout(const QString& text, const QString& part) {
  return editor::rowLayout(text, part, language::setupSettings().margin);
}
}  // namespace

RuleWindows::RuleWindows(QMdiArea* mdi, ZelmoContext& context, commands::CommandLock& lock, StatusPanel status,
                         QObject* parent)
    : QObject(parent), mdi_(mdi), context_(context), lock_(lock), status_(std::move(status)), formatPart_(plainLayout) {
  services_.mayClose = [this](RuleWindow& w) { return mayClose(w); };
  services_.closed = [this](RuleWindow& w) { onClosed(w); };
  services_.undoActive = [] { return language::setupSettings().undoActive == 1; };
  connect(mdi_, &QMdiArea::subWindowActivated, this, &RuleWindows::onActivated);
}

RuleWindow* RuleWindows::createWindow(WindowKind kind) {
  editor::WindowSlots& kindSlots = slotsOf(kind);
  const int slot = kindSlots.takeFree();
  auto* window = new RuleWindow(kind, slot, services_);
  const language::SetupSettings& settings = language::setupSettings();
  for (int part = 0; part < window->partCount(); ++part) {
    window->editor(part)->applyPreferences(settings);
    if (colouring_) window->editor(part)->setColouring(colouring_);
  }
  if (window->bitmapKeyButton())
    connect(window->bitmapKeyButton(), &QPushButton::clicked, window, [this, window] {
      if (pickBitmap_) pickBitmap_(*window);
    });
  QMdiSubWindow* sub = mdi_->addSubWindow(window);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  kindSlots.setWindow(slot, window);
  return window;
}

// A new window in the normal state: the slots cascade 300 twips apart, a third of the client
// area wide and half of it high; sub-rule windows start from two thirds of the width. Imported
// windows start the diagonal over after max(10, client height / 300 twips) slots, or sooner
// where the next window would leave the client area, so that each caption stays in sight. A
// window that would start beyond the client area is moved back into it.
void RuleWindows::place(RuleWindow& window, bool imported) {
  QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
  const QSize client = mdi_->viewport()->size();
  const bool complete = window.kind() == WindowKind::Complete;
  // Never smaller than the window needs to show a few lines of its part.
  const QSize least = sub->minimumSizeHint().expandedTo(QSize(1000 / kTwipsPerPixel, 1000 / kTwipsPerPixel) * 3);
  const QSize size(std::max(client.width() / 3, least.width()), std::max(client.height() / 2, least.height()));
  int diagonal = std::numeric_limits<int>::max();
  if (imported) {
    const int roomDown = client.height() - size.height();
    const int roomAcross = complete ? client.width() - size.width() : client.width() * 2 / 3;
    const int fitting = std::min(roomDown, roomAcross) / kCascadeStep + 1;
    diagonal = std::clamp(fitting, 1, std::max(10, client.height() / kCascadeStep));
  }
  const int step = (window.slot() - 1) % diagonal * kCascadeStep;
  const int left = complete ? step : client.width() * 2 / 3 - step;
  const QPoint topLeft(std::clamp(left, 0, std::max(0, client.width() - size.width())),
                       std::clamp(step, 0, std::max(0, client.height() - size.height())));
  if (!sub->isMaximized()) sub->setGeometry(QRect(topLeft, size));
  sub->show();
}

RuleWindow* RuleWindows::newWindow(WindowKind kind, bool imported) {
  RuleWindow* window = createWindow(kind);
  window->showUntitled();
  editor::RuleWindowState& state = slotsOf(kind).state(window->slot());
  state = {false, context_.ruleBase.defaultOwner.companyName, context_.ruleBase.defaultOwner.companyText, {}, {}, {}, {}};
  place(*window, imported);
  window->markSaved();
  return window;
}

QString RuleWindows::categoryOf(const QString& id) const {
  for (const rulebase::RuleRecord& r : context_.ruleBase.ruleTable)
    if (r.jointId == id) return r.subtypename;
  return QStringLiteral("Unknown");
}

RuleWindow* RuleWindows::findOpen(WindowKind kind, const QString& id, Qt::CaseSensitivity cs) const {
  for (RuleWindow* w : openWindows())
    if (w->kind() == kind && !w->neverNamed() && w->ruleId().compare(id, cs) == 0) return w;
  return nullptr;
}

RuleWindow* RuleWindows::focusOpen(WindowKind kind, const QString& id) {
  RuleWindow* open = findOpen(kind, id);
  if (!open) return nullptr;
  platform::ui::current().messageBox(msgText(3) + " '" + id + "' " + msgText(4), msgText(1),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Information);
  mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(open->parentWidget()));
  return open;
}

RuleWindow* RuleWindows::openCompleteRule(const QString& id, int tab) {
  if (RuleWindow* open = focusOpen(WindowKind::Complete, id)) return open;
  RuleWindow* window = createWindow(WindowKind::Complete);
  window->showRule(id, categoryOf(id));
  place(*window);
  if (tab >= 0) window->setCurrentPart(tab);
  loadNew(*window, id);
  return window;
}

RuleWindow* RuleWindows::openSubRule(const QString& id) {
  if (RuleWindow* open = focusOpen(WindowKind::Sub, id)) return open;
  RuleWindow* window = createWindow(WindowKind::Sub);
  window->showRule(id, categoryOf(id));
  place(*window);
  loadNew(*window, id);
  return window;
}

// A new window whose rule cannot be read goes again, so that no empty window stands for the
// rule (a save from it would empty the stored rule); the error goes on to the command's guard.
void RuleWindows::loadNew(RuleWindow& window, const QString& id) {
  try {
    loadRule(window, id);
  } catch (...) {
    window.markSaved();
    window.parentWidget()->close();
    throw;
  }
}

RuleWindow* RuleWindows::openFromTree(const QString& kind, const QString& id, int tab) {
  commands::CommandLockGuard guard(lock_);
  return kind == u"SubRul" ? openSubRule(id) : openCompleteRule(id, tab);
}

// Writes the stored rule into the window; a rule the database no longer holds leaves the
// editors as they are. The window is disabled meanwhile and ends saved, at the tab it had.
void RuleWindows::loadRule(RuleWindow& window, const QString& id) {
  readRule(window, id);
  // A disabled editor takes no focus: the window gets it once enabled again. Left without it, a
  // window opened from the tree would lose the front to the first window in the focus chain
  // when the main window next takes the focus back (after a box).
  if (mdi_->currentSubWindow() == window.parentWidget()) window.currentEditor()->setFocus();
}

void RuleWindows::readRule(RuleWindow& window, const QString& id) {
  const int tab = window.currentPart();
  window.setEnabled(false);
  window.setLiveChanges(false);
  struct Restore {
    RuleWindow& w;
    ~Restore() {
      w.setLiveChanges(true);
      w.setEnabled(true);
    }
  } restore{window};
  platform::ui::processEvents();

  const std::optional<rulebase::StoredRule> stored = rulebase::readStoredRule(context_.lookup(), id);
  if (stored) {
    for (int part = 0; part < window.partCount(); ++part)
      window.writePart(part, formatPart_(stored->parts[part], RuleWindow::partNames()[part]));
    if (window.kind() == WindowKind::Complete) {
      if (!stored->bitmapKey.isEmpty()) window.bitmapKeyBox()->setText(stored->bitmapKey);
      if (!stored->version.isEmpty()) window.versionBox()->setText(stored->version);
    }
    editor::RuleWindowState& state = slotsOf(window.kind()).state(window.slot());
    // An owner that no author stands for is kept as stored, so the save writes it back
    // rather than the author the slot showed before.
    state.authorName.clear();
    state.authorText = stored->ownerText;
    for (const rulebase::AuthorRecord& author : context_.ruleBase.authorList)
      if (author.companyText == stored->ownerText) {
        state.authorName = author.companyName;
        break;
      }
    status_(3, state.authorName);
    state.jointName = stored->jointName;
    state.contents = stored->contents;
    state.jointName2nd = stored->jointName2nd;
    state.ruleId = id;
  }
  // What a save compares with: of a rule without a RulesNew row, its Rules2nd row or nothing.
  slotsOf(window.kind()).state(window.slot()).storedStamp =
      stored ? stored->stamp : rulebase::readRuleStamp(context_.lookup(), id);
  window.markSaved();
  // Each part's first snapshot is the text as loaded, so Undo always returns to it, whatever
  // the first change was.
  if (stored && services_.saveUndoSnapshot)
    for (int part = 0; part < window.partCount(); ++part) services_.saveUndoSnapshot(window, part);
  window.setCurrentPart(tab);
}

void RuleWindows::reload(RuleWindow& window) {
  if (window.neverNamed()) return;
  undo_bas::deleteSnapshots(window.ruleId());
  commands::CommandLockGuard guard(lock_);
  loadRule(window, window.ruleId());
}

void RuleWindows::showSavedAs(RuleWindow& window, const QString& id, const QString& category) {
  const QString oldId = window.ruleId();
  window.showRule(id, category);
  slotsOf(window.kind()).state(window.slot()).ruleId = id;
  if (oldId != id && services_.renamed) services_.renamed(window, oldId);
}

void RuleWindows::openRemembered(const QString& entry) {
  const QString kind = entry.left(2);
  const QString id = entry.mid(3);
  const rulebase::RuleBase& base = context_.ruleBase;
  auto holds = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.jointId == id; });
  };
  bool known = false;
  if (kind == u"CR" && (holds(base.completeRuleList) || holds(base.emptyRuleList))) {
    known = true;
    openCompleteRule(id);
  } else if (kind == u"SR" && holds(base.subRuleList)) {
    known = true;
    openSubRule(id);
  } else if (kind != u"CR" && kind != u"SR") {
    return;
  }
  if (!known)
    platform::ui::current().messageBox(msgText(3) + " " + id + " " + msgText(40), msgText(47),
                                       platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
}

bool RuleWindows::openByName(const QString& id) {
  const rulebase::RuleBase& base = context_.ruleBase;
  auto holds = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.jointId == id; });
  };
  if (holds(base.completeRuleList) || holds(base.emptyRuleList)) return openCompleteRule(id) != nullptr;
  if (holds(base.subRuleList)) return openSubRule(id) != nullptr;
  return false;
}

RuleWindow* RuleWindows::active() const {
  QMdiSubWindow* sub = mdi_->currentSubWindow();
  return sub ? qobject_cast<RuleWindow*>(sub->widget()) : nullptr;
}

QList<RuleWindow*> RuleWindows::openWindows() const {
  QList<RuleWindow*> windows;
  for (const editor::WindowSlots* kindSlots : {&complete_, &sub_})
    for (int slot = 1; slot < kindSlots->count(); ++slot)
      if (kindSlots->inUse(slot)) windows.append(kindSlots->window(slot));
  return windows;
}

void RuleWindows::showActiveInStatus() { onActivated(mdi_->currentSubWindow()); }

void RuleWindows::focusActive() {
  QMdiSubWindow* sub = mdi_->currentSubWindow();
  if (!sub) return;
  auto* window = qobject_cast<RuleWindow*>(sub->widget());
  if (window && window->isEnabled() && !sub->isMinimized())
    window->currentEditor()->setFocus();
  else
    sub->setFocus();
}

void RuleWindows::onActivated(QMdiSubWindow* sub) {
  RuleWindow* window = sub ? qobject_cast<RuleWindow*>(sub->widget()) : nullptr;
  if (!window) {
    status_(1, QString());
    status_(2, QString());
    return;
  }
  status_(1, msgText(126) + " " + window->ruleId());
  status_(2, msgText(127) + " " + window->category());
  if (!sub->isMinimized() && window->isEnabled()) window->currentEditor()->setFocus();
  status_(3, slotsOf(window->kind()).state(window->slot()).authorName);
  if (services_.activated) services_.activated(*window);
}

// The save question of a modified window: Yes saves (and a save that does not happen keeps
// the window), No closes without saving, Cancel keeps the window.
bool RuleWindows::mayClose(RuleWindow& window) {
  commands::CommandLockGuard guard(lock_);
  if (!window.isModified()) return true;
  const saving::SaveAnswer answer = askSaveOrDelete(mdi_, context_.settings, RuleQuestion::Save, window.ruleId(), true);
  if (answer == saving::SaveAnswer::No) return true;
  if (answer != saving::SaveAnswer::Yes) return false;
  const SaveOutcome outcome = saver_ ? saver_(window) : SaveOutcome::NotAvailable;
  if (outcome == SaveOutcome::NotAvailable)
    platform::ui::current().messageBox(capText(15) + ":\nthis command is not available yet.", capText(1),
                                       platform::ui::Buttons::Ok, platform::ui::Icon::Information);
  return outcome == SaveOutcome::Saved;
}

void RuleWindows::onClosed(RuleWindow& window) {
  slotsOf(window.kind()).release(window.slot());
  undo_bas::deleteSnapshots(window.ruleId());
}

void RuleWindows::closeAll() {
  for (RuleWindow* window : openWindows()) {
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    mdi_->setActiveSubWindow(sub);
    sub->close();
    platform::ui::processEvents();
  }
}

void RuleWindows::minimiseAll() {
  for (RuleWindow* window : openWindows()) window->parentWidget()->showMinimized();
}

}  // namespace zelmo::shell
