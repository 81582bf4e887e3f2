// Building the panes of the main window.
#include "zelmo/shell/panes.h"

#include "zelmo/language/twips.h"
#include "zelmo/shell/layout_settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmo::shell {

using language::kTwipsPerPixel;

namespace {
constexpr int kBranchBoxLeft = 2;  // the branch boxes' distance from the pane's left edge
}  // namespace

LogoBanner::LogoBanner(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  setObjectName(name);
}

void LogoBanner::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void LogoBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor start(0, 0, 128);
  const QColor end = palette().color(QPalette::Button);
  const bool vertical = height() > width();
  const int length = vertical ? height() : width();
  constexpr int kStrips = 64;
  for (int i = 0; i < kStrips; ++i) {
    const double t = double(i) / (kStrips - 1);
    const QColor c(start.red() + (end.red() - start.red()) * t, start.green() + (end.green() - start.green()) * t,
                   start.blue() + (end.blue() - start.blue()) * t);
    const int from = length * i / kStrips, to = length * (i + 1) / kStrips;
    painter.fillRect(vertical ? QRect(0, height() - to, width(), to - from) : QRect(from, 0, to - from, height()), c);
  }
  if (caption_.isEmpty()) return;
  QFont font = painter.font();
  font.setBold(true);
  font.setPointSize(vertical ? 12 : 9);
  painter.setFont(font);
  painter.setPen(Qt::white);
  if (vertical) {
    painter.translate(0, height());
    painter.rotate(-90);
    painter.drawText(QRect(8, 0, height() - 8, width()), Qt::AlignVCenter | Qt::AlignLeft, caption_);
  } else {
    painter.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
  }
}

PaneTitle::PaneTitle(const QString& banner, const QString& label, const QString& icon, const QString& closeButton,
                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(banner);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  auto* image = new QLabel(this);
  image->setObjectName(icon);
  image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(14, 14));
  layout->addWidget(image);
  label_ = new QLabel(this);
  label_->setObjectName(label);
  QFont bold = label_->font();
  bold.setBold(true);
  label_->setFont(bold);
  layout->addWidget(label_, 1);
  if (!closeButton.isEmpty()) {
    close_ = new QToolButton(this);
    close_->setObjectName(closeButton);
    close_->setText("X");
    close_->setAutoRaise(true);
    layout->addWidget(close_);
  }
  end_ = palette().color(QPalette::Button);
  // The title stands on the dark start of the gradient.
  QPalette light = label_->palette();
  light.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(light);
}

void PaneTitle::setColours(const QColor& start, const QColor& end) {
  if (start == start_ && end == end_) return;
  start_ = start;
  end_ = end;
  update();
}

void PaneTitle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const BannerStrip& strip : bannerStrips(width(), start_, end_))
    painter.fillRect(strip.left, 0, strip.width, height(), strip.colour);
}

QList<BannerStrip> bannerStrips(int width, const QColor& start, const QColor& end) {
  QList<BannerStrip> strips;
  if (width <= 0) return strips;
  const int step = std::max(1, width / 255);
  auto towards = [&](int from, int to, int k) {
    return int(std::lrint(from + double(to - from) * (k - 1) * step / width));
  };
  for (int k = 0; k * step <= width; ++k) {
    const QColor colour = k == 0 ? start
                                 : QColor(towards(start.red(), end.red(), k), towards(start.green(), end.green(), k),
                                          towards(start.blue(), end.blue(), k));
    strips.append({k * step, step, colour});
  }
  return strips;
}

TreePane::TreePane(QWidget* parent) : QWidget(parent) {
  setObjectName("picTree");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  title_ = new PaneTitle("clTree", "lblTree", "imgTree", "btnEndTree", this);
  layout->addWidget(title_);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("SSTree");
  // All four tabs stay in sight however narrow the pane: they stand at its side, where the
  // pane's height has room for them, and are never scrolled.
  tabs_->setTabPosition(QTabWidget::West);
  tabs_->setUsesScrollButtons(false);
  tabs_->tabBar()->setElideMode(Qt::ElideRight);
  trees_.comRul = new RuleTree("TVComRul");
  trees_.subRul = new RuleTree("TVSubRul");
  trees_.nulRul = new RuleTree("TVNulRul");
  trees_.categorie = new RuleTree("TVCategorie");
  for (RuleTree* tree : {trees_.comRul, trees_.subRul, trees_.nulRul, trees_.categorie}) tabs_->addTab(tree, QString());
  layout->addWidget(tabs_, 1);
  tv0_ = new RuleTree("TV0", this);
  tv0_->hide();
}

DebugPane::DebugPane(QWidget* parent) : QWidget(parent) {
  setObjectName("picDebug");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  title_ = new PaneTitle("clDebug", "lblDebug", "imgDebug", QString(), this);
  layout->addWidget(title_);
  auto* lists = lists_ = new QHBoxLayout;
  lists->setSpacing(0);
  lists->setContentsMargins(20, 0, 0, 0);  // the column of the branch boxes
  marks_ = new QListWidget(this);
  marks_->setObjectName("lstDebugMark");
  marks_->setFixedWidth(18);
  syntax_ = new QListWidget(this);
  syntax_->setObjectName("lstDebugSyntax");
  syntax_->setFixedWidth(40);
  syntax_->setEnabled(false);
  listing_ = new QListWidget(this);
  listing_->setObjectName("lstDebug");
  // The mark and status lists scroll with the listing and have no bar of their own; all three
  // keep a horizontal bar, so that their rows stay level at every scroll position.
  for (QListWidget* list : {marks_, syntax_, listing_}) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QListWidget* follower : {marks_, syntax_}) follower->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lists->addWidget(marks_);
  lists->addWidget(syntax_);
  lists->addWidget(listing_, 1);
  layout->addLayout(lists, 1);
  ifTrue_ = new QCheckBox(this);
  ifTrue_->setObjectName("chIfTrue");
  ifTrue_->hide();
  ifFalse_ = new QCheckBox(this);
  ifFalse_->setObjectName("chIfFalse");
  ifFalse_->hide();
  for (QCheckBox* box : {ifTrue_, ifFalse_}) box->move(kBranchBoxLeft, 0);
}

void DebugPane::setBranchLabels(const QString& yes, const QString& no) {
  ifTrue_->setText(yes);
  ifFalse_->setText(no);
  const int widest = std::max(ifTrue_->sizeHint().width(), ifFalse_->sizeHint().width());
  for (QCheckBox* box : {ifTrue_, ifFalse_}) box->setGeometry(kBranchBoxLeft, box->y(), widest, box->sizeHint().height());
  lists_->setContentsMargins(kBranchBoxLeft + widest, 0, 0, 0);
}

int DebugPane::branchColumnWidth() const { return lists_->contentsMargins().left(); }

StackList::StackList(const QString& name, QWidget* parent) : QTreeWidget(parent) {
  setObjectName(name);
  setColumnCount(2);
  setRootIsDecorated(false);
  // The user moves the edge between the columns; the second column fills the rest of the list.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(1, QHeaderView::Fixed);
  connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (fitting_ || column != 0 || width <= 0) return;
    share_ = std::max(0, viewport()->width() - width) / double(width);
    fitColumns();
  });
  // The room the values need changes with the rows.
  connect(model(), &QAbstractItemModel::rowsInserted, this, &StackList::fitColumns);
  connect(model(), &QAbstractItemModel::rowsRemoved, this, &StackList::fitColumns);
}

void StackList::setColumnShare(double share) {
  share_ = std::max(0.0, share);
  fitColumns();
}

bool StackList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    showCutText(static_cast<QHelpEvent&>(*event));
    return true;
  }
  const bool handled = QTreeWidget::viewportEvent(event);
  if (event->type() == QEvent::Resize) fitColumns();
  return handled;
}

void StackList::showCutText(const QHelpEvent& event) {
  const QModelIndex index = indexAt(event.pos());
  const QRect cell = visualRect(index);
  if (!index.isValid() || cell.width() >= sizeHintForIndex(index).width()) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(event.globalPos(), index.data().toString(), viewport(), cell);
}

int StackList::neededWidth(int column) const {
  return std::max(sizeHintForColumn(column), header()->sectionSizeHint(column));
}

int StackList::firstColumnWidth(int width) const {
  // The share gives the first column its width; but while the values of the second are cut
  // short, the first gives them what it has beyond its own widest text.
  const int byShare = static_cast<int>(width / (1 + share_));
  if (topLevelItemCount() == 0) return byShare;
  return std::min(byShare, std::max(neededWidth(0), width - sizeHintForColumn(1)));
}

void StackList::fitColumns() {
  fitting_ = true;
  const int width = viewport()->width();
  const int first = firstColumnWidth(width);
  header()->resizeSection(0, first);
  header()->resizeSection(1, std::max(header()->minimumSectionSize(), width - first));
  fitting_ = false;
}

int StackList::widthForRows() const {
  if (topLevelItemCount() == 0) return 0;
  const double first = neededWidth(0), second = neededWidth(1);
  // The first column takes no less than 1 / (1 + share) of the width while the second has room
  // for its values.
  const double columns = std::max(first * (1 + share_), first + second);
  // A vertical scroll bar takes its room only when the rows are more than the list shows.
  const bool scrolls = topLevelItemCount() * sizeHintForRow(0) > viewport()->height();
  return int(std::ceil(columns)) + 2 * frameWidth() +
         (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
}

StackPane::StackPane(QWidget* parent) : QWidget(parent) {
  setObjectName("picStack");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setHandleWidth(100 / kTwipsPerPixel);
  auto column = [&](const QString& banner, const QString& label, const QString& icon, QTreeWidget* view,
                    PaneTitle*& title, const QString& closeButton = QString()) {
    auto* box = new QWidget(splitter_);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    title = new PaneTitle(banner, label, icon, closeButton, box);
    v->addWidget(title);
    v->addWidget(view, 1);
    splitter_->addWidget(box);
  };
  result_ = new StackList("lvResult", this);
  cf_ = new StackList("lvCF", this);
  stack_ = new StackList("lvStack", this);
  column("clResult", "lblResult", "imgResult", result_, resultTitle_);
  column("clCF", "lblCF", "imgCF", cf_, cfTitle_);
  // The close button stands in the statements' banner, so that the lists reach the pane's right edge.
  column("clStack", "lblStack", "imgStack", stack_, stackTitle_, "btnEndStacks");
  close_ = stackTitle_->closeButton();
  // The three banners stand level, the one with the button as high as the others.
  int bannerHeight = 0;
  for (const PaneTitle* title : {resultTitle_, cfTitle_, stackTitle_}) bannerHeight = std::max(bannerHeight, title->sizeHint().height());
  for (PaneTitle* title : {resultTitle_, cfTitle_, stackTitle_}) title->setFixedHeight(bannerHeight);
  splitter_->setSizes({600, 290, 110});
  layout->addWidget(splitter_, 1);
}

void StackPane::setListShares(const QList<double>& shares) {
  const int inner = std::max(1, contentsRect().width());
  QList<int> sizes;
  for (double share : shares) sizes.append(static_cast<int>(inner * share));
  splitter_->setSizes(sizes);
}

void StackPane::snapSplitter(const QSplitterHandle* handle) {
  for (int i = 1; i < splitter_->count(); ++i)
    if (splitter_->handle(i) == handle) splitter_->setSizes(snapStackSplitter(splitter_->sizes(), i, 1700 / kTwipsPerPixel));
}

void StackPane::fitListsToRows() {
  if (!isVisible()) return;
  const QList<StackList*> lists{result_, cf_, stack_};
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() != lists.size()) return;
  // What each list keeps when it gives room: its rows, and never less than a splitter leaves it.
  QList<int> kept;
  for (const StackList* list : lists) kept.append(std::max(list->widthForRows(), 1700 / kTwipsPerPixel));
  bool changed = false;
  for (int i = 0; i < lists.size(); ++i) {
    int missing = lists[i]->widthForRows() - sizes[i];
    while (missing > 0) {
      int giver = -1;  // the list with the most room to spare
      for (int j = 0; j < lists.size(); ++j)
        if (j != i && sizes[j] - kept[j] > 0 && (giver < 0 || sizes[j] - kept[j] > sizes[giver] - kept[giver])) giver = j;
      if (giver < 0) break;
      const int moved = std::min(missing, sizes[giver] - kept[giver]);
      sizes[giver] -= moved;
      sizes[i] += moved;
      missing -= moved;
      changed = true;
    }
  }
  if (changed) splitter_->setSizes(sizes);
}

QList<double> StackPane::columnShares() const {
  return {result_->columnShare(), cf_->columnShare(), stack_->columnShare()};
}

void StackPane::setColumnShares(const QList<double>& shares) {
  result_->setColumnShare(shares[0]);
  cf_->setColumnShare(shares[1]);
  stack_->setColumnShare(shares[2]);
}

QList<double> StackPane::listShares() const {
  const double inner = std::max(1, contentsRect().width());
  return {result_->width() / inner, cf_->width() / inner, stack_->width() / inner};
}

}  // namespace zelmo::shell
