// The debugger in the main window's panes.
#include "zelmo/shell/debug_presenter.h"

#include "platform/ui/events.h"
#include "platform/ui/ui_services.h"
#include "zelmo/shell/debug_dialogs.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/text_tables.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

namespace zelmo::shell {

DebugPresenter::DebugPresenter(DebugPane* pane, StackPane* stacks, QWidget* window)
    : QObject(window), pane_(pane), stacks_(stacks), window_(window) {
  stacks_->stack()->setHeaderLabels({capText(66), capText(63)});
  stacks_->cf()->setHeaderLabels({capText(65), capText(63)});
  stacks_->result()->setHeaderLabels({capText(64), capText(63)});
  pane_->setBranchLabels(capText(177), capText(178));
  connectLists();
  window_->installEventFilter(this);
}

DebugPresenter::~DebugPresenter() { abandon(); }

void DebugPresenter::connectLists() {
  QListWidget* marks = pane_->marks();
  connect(marks, &QListWidget::itemClicked, this, [this, marks](QListWidgetItem* item) {
    if (session_) session_->selectMarkRow(marks->row(item));
  });
  connect(marks, &QListWidget::itemDoubleClicked, this, [this, marks](QListWidgetItem* item) {
    if (session_) session_->toggleMark(marks->row(item));
  });
  // The status and mark lists follow the listing's scrolling; a click keeps the current row.
  QListWidget* listing = pane_->listing();
  connect(listing->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
    pane_->syntax()->verticalScrollBar()->setValue(top);
    pane_->marks()->verticalScrollBar()->setValue(top);
    placeBranchBoxes();
  });
  for (auto signal : {&QListWidget::itemClicked, &QListWidget::itemDoubleClicked})
    connect(listing, signal, this, [this] {
      if (session_) currentRowChanged(session_->currentRow());
    });
  for (QCheckBox* box : {pane_->ifTrue(), pane_->ifFalse()})
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
      if (on && wait_) wait_->quit();
    });
}

void DebugPresenter::error(const QString& text) {
  platform::ui::current().messageBox(text, msgText(43), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
}

void DebugPresenter::information(const QString& text) {
  platform::ui::current().messageBox(text, msgText(43), platform::ui::Buttons::Ok, platform::ui::Icon::Information);
}

std::optional<bool> DebugPresenter::askBranch(int trueRow, int falseRow) {
  QCheckBox* yes = pane_->ifTrue();
  QCheckBox* no = pane_->ifFalse();
  trueRow_ = trueRow;
  falseRow_ = falseRow;
  for (QCheckBox* box : {yes, no}) {
    const QSignalBlocker block(box);
    box->setChecked(false);
    box->show();
    box->raise();
  }
  placeBranchBoxes();
  if (questionOpen) questionOpen(true);
  // A local loop, not a busy wait: it ends on an answer, on cancel and when the window closes.
  QEventLoop loop;
  wait_ = &loop;
  loop.exec();
  wait_ = nullptr;
  if (questionOpen) questionOpen(false);
  hide(yes);
  hide(no);
  if (yes->isChecked()) return true;
  if (no->isChecked()) return false;
  return std::nullopt;
}

void DebugPresenter::abandon() {
  if (wait_) wait_->quit();
}

void DebugPresenter::hideBranchBoxes() {
  for (QCheckBox* box : {pane_->ifTrue(), pane_->ifFalse()}) {
    const QSignalBlocker block(box);
    box->setChecked(false);
    hide(box);
  }
}

void DebugPresenter::hide(QWidget* control) {
  if (hideControl)
    hideControl(control);
  else
    control->hide();
}

void DebugPresenter::placeBranchBoxes() {
  QListWidget* listing = pane_->listing();
  const auto place = [&](QCheckBox* box, int row) {
    QListWidgetItem* item = listing->item(row);
    if (!item || box->isHidden()) return;
    const QRect rect = listing->visualItemRect(item);
    const bool visible = listing->viewport()->rect().intersects(rect);
    const QPoint at = listing->viewport()->mapTo(pane_, rect.topLeft());
    box->move(box->x(), visible ? at.y() : -1000);
  };
  place(pane_->ifTrue(), trueRow_);
  place(pane_->ifFalse(), falseRow_);
}

QString DebugPresenter::askComparison(const QString& functionName) {
  ComparisonDialog dialog(functionName, window_);
  dialog.exec();
  return dialog.answer();
}

std::optional<int> DebugPresenter::askNumber(const QString& functionName, double minimum) {
  NumberDialog dialog(functionName, minimum, window_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.number();
}

void DebugPresenter::stacksChanged() {
  if (!session_) return;
  const debugger::StackState& state = session_->engine().state;
  const auto fill = [](QTreeWidget* view, const debugger::Stack& stack) {
    view->clear();
    QList<QTreeWidgetItem*> items;
    for (const debugger::StackRow& row : stack.rows()) items.append(new QTreeWidgetItem(QStringList{row.type, row.value}));
    view->addTopLevelItems(items);
  };
  fill(stacks_->stack(), state.statement);
  fill(stacks_->cf(), state.frame);
  fill(stacks_->result(), state.result);
  // The statements' list is the narrowest by its share, yet holds the values while the others
  // are often empty.
  stacks_->fitListsToRows();
}

void DebugPresenter::listingChanged() {
  QListWidget* lists[] = {pane_->listing(), pane_->syntax(), pane_->marks()};
  for (QListWidget* list : lists) list->clear();
  if (!session_) return;
  QStringList texts, statuses, marks;
  for (const debugger::ListingRow& row : session_->listing()) {
    texts.append(row.text);
    statuses.append(row.status);
    marks.append(row.mark);
  }
  pane_->listing()->addItems(texts);
  pane_->syntax()->addItems(statuses);
  pane_->marks()->addItems(marks);
}

void DebugPresenter::currentRowChanged(int row) {
  for (QListWidget* list : {pane_->listing(), pane_->syntax(), pane_->marks()}) {
    if (row >= list->count()) continue;
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
    list->scrollToItem(list->item(std::max(0, row - 5)), QAbstractItemView::PositionAtTop);
  }
  placeBranchBoxes();
}

void DebugPresenter::processEvents() { platform::ui::processEvents(); }

bool DebugPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && wait_) {
    // The question ends first; the window closes once the step has returned.
    event->ignore();
    abandon();
    QTimer::singleShot(0, window_, &QWidget::close);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelmo::shell
