// Bands in rows, each a frame around one toolbar.
#include "zelmo/shell/band_strip.h"

#include "zelmo/language/twips.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace zelmo::shell {

namespace {
using language::kTwipsPerPixel;
}

// The grip at a band's left edge: a drag up or down moves the band to another row, a drag
// sideways moves its left edge.
class BandGrip : public QWidget {
 public:
  // Arranges toolbars as bands in rows, each band a frame holding a grip and a toolbar. The band
  // list, with its order and newRow flags, decides the arrangement; adding a band or moving it
  // between rows edits the list and then rebuilds the row layouts from it. The grip turns a
  // finished drag into a move between rows or a change of the preceding band's width. Band numbers
  // start at 1 and follow the current order, so they change when bands move. The first band in the
  // list must head a row.
  BandGrip(BandStrip* strip, QWidget* frame) : QWidget(frame), strip_(strip), frame_(frame) {
    setFixedWidth(6);
    setCursor(Qt::SizeAllCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    for (int y = 3; y < height() - 3; y += 3) p.drawPoint(width() / 2, y);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Global coordinates keep the distance right when the pointer leaves the grip. A null point
    // means no drag is under way.
    if (e->button() == Qt::LeftButton) pressedAt_ = e->globalPosition().toPoint();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || pressedAt_.isNull()) return;
    const QPoint moved = e->globalPosition().toPoint() - pressedAt_;
    pressedAt_ = {};
    // The number is looked up at release because earlier moves may have renumbered the bands.
    // Zero, for not found, is ignored by both move methods.
    int band = 0;
    for (int i = 0; i < strip_->bands_.size(); ++i)
      if (strip_->bands_[i].frame == frame_) band = i + 1;
    // At least 1, because the height is a divisor below.
    const int rowHeight = std::max(1, frame_->height());
    // Beyond half a row the drag counts as vertical and its sideways part is dropped. Adding half
    // a row rounds to the nearest row: at height 30, a drag of 44 gives (44 + 15) / 30 = 1 and one
    // of 45 gives 2.
    if (std::abs(moved.y()) > rowHeight / 2)
      strip_->moveBandRows(band, (moved.y() + (moved.y() > 0 ? rowHeight / 2 : -rowHeight / 2)) / rowHeight);
    else if (moved.x() != 0)
      strip_->moveBandEdge(band, moved.x());
  }

 private:
  BandStrip* strip_;
  QWidget* frame_;
  QPoint pressedAt_;
};

// A toolbar without the property also gives 0, as a null one does.
int toolbarTag(const QToolBar* toolbar) { return toolbar ? toolbar->property("tag").toInt() : 0; }

BandStrip::BandStrip(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
  setObjectName("picButton");
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
}

void BandStrip::addBand(QToolBar* toolbar, bool newRow) {
  auto* frame = new QWidget(this);
  // The name keeps the order of adding; a later move changes the band's number but not its name.
  frame->setObjectName(QStringLiteral("band%1").arg(bands_.size() + 1));
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  layout->addWidget(new BandGrip(this, frame));
  layout->addWidget(toolbar);
  // Lets eventFilter see right clicks that land on the toolbar instead of the strip.
  toolbar->installEventFilter(this);
  bands_.append({frame, toolbar, newRow || bands_.isEmpty()});
  relayout();
}

void BandStrip::relayout() {
  // Only the layouts and their items are deleted. The frames are children of the strip and survive
  // to be placed again below.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QLayout* row = item->layout()) {
      while (QLayoutItem* inner = row->takeAt(0)) delete inner;
    }
    delete item;
  }
  QHBoxLayout* row = nullptr;
  for (const Band& band : bands_) {
    if (band.newRow || !row) {
      // The stretch at a row's end takes the spare width, so the bands stay packed to the left.
      if (row) row->addStretch(1);
      row = new QHBoxLayout;
      row->setSpacing(4);
      rows_->addLayout(row);
    }
    row->addWidget(band.frame);
  }
  if (row) row->addStretch(1);
}

QToolBar* BandStrip::toolbarOfBand(int band) const {
  return band >= 1 && band <= bands_.size() ? bands_[band - 1].toolbar : nullptr;
}
bool BandStrip::bandStartsRow(int band) const { return band >= 1 && band <= bands_.size() && bands_[band - 1].newRow; }
bool BandStrip::bandVisible(int band) const {
  return band >= 1 && band <= bands_.size() && !bands_[band - 1].frame->isHidden();
}

int BandStrip::bandOfTag(int tag) const {
  for (int i = 0; i < bands_.size(); ++i)
    if (toolbarTag(bands_[i].toolbar) == tag) return i + 1;
  return 0;
}

void BandStrip::setBandVisible(int band, bool visible) {
  // Only the frame is hidden. The band keeps its place and its newRow flag, so it comes back where
  // it was.
  if (band >= 1 && band <= bands_.size()) bands_[band - 1].frame->setVisible(visible);
}

int BandStrip::fitBand(int band) {
  if (band < 1 || band > bands_.size()) return 0;
  Band& b = bands_[band - 1];
  double sum = 0;
  int firstHeight = 0;
  for (QAction* action : b.toolbar->actions()) {
    QWidget* w = b.toolbar->widgetForAction(action);
    const QSize size = w ? w->sizeHint() : QSize();
    if (firstHeight == 0) firstHeight = size.height();
    sum = std::nearbyint(sum + double(size.width()) * kTwipsPerPixel);
  }
  // Remembered for bandWidthTwips, which returns it while the band is not on screen.
  b.widthTwips = static_cast<int>(sum);
  b.frame->setMinimumHeight(firstHeight);
  b.toolbar->setMinimumWidth(b.widthTwips / kTwipsPerPixel);
  b.toolbar->move(b.toolbar->x(), 0);
  return b.widthTwips;
}

int BandStrip::bandWidthTwips(int band) const {
  if (band < 1 || band > bands_.size()) return 0;
  const Band& b = bands_[band - 1];
  // A hidden band, or one never shown, has no width on screen.
  if (b.frame->isHidden() || !isVisible()) return b.widthTwips;
  return b.frame->width() * kTwipsPerPixel;
}

void BandStrip::setBandWidth(int band, int twips) {
  if (band < 1 || band > bands_.size() || twips <= 0) return;
  Band& b = bands_[band - 1];
  b.widthTwips = twips;
  b.frame->setMinimumWidth(twips / kTwipsPerPixel);
}

// Counts the row heads up to the index: with newRow flags true, false, true, the indexes 0, 1, 2
// give rows 0, 0, 1.
int BandStrip::rowOf(int index) const {
  int row = -1;
  for (int i = 0; i <= index && i < bands_.size(); ++i)
    if (bands_[i].newRow || i == 0) ++row;
  return row;
}

void BandStrip::moveBandRows(int band, int rows) {
  if (band < 1 || band > bands_.size() || rows == 0) return;
  // A band alone in its row takes the row with it: the rows below move up by one.
  const bool alone = bands_[band - 1].newRow && (band == bands_.size() || bands_[band].newRow);
  // With rows A, B and C of one band each, moving A down by 1 gives 0 + 1 - 1 = 0. Once A is taken
  // out, row 0 is B's, and A joins its end.
  const int target = rowOf(band - 1) + rows - (alone && rows > 0 ? 1 : 0);
  Band moving = bands_.takeAt(band - 1);
  // The band after it heads the row now when the moving band headed it.
  if (moving.newRow && band - 1 < bands_.size() && !bands_[band - 1].newRow) bands_[band - 1].newRow = true;
  if (!bands_.isEmpty()) bands_[0].newRow = true;
  // Counted after the removal, as the target is, so the two can be compared.
  const int lastRow = bands_.isEmpty() ? -1 : rowOf(bands_.size() - 1);
  if (target < 0) {
    moving.newRow = true;
    bands_.prepend(moving);
  } else if (target > lastRow) {
    moving.newRow = true;
    bands_.append(moving);
  } else {
    int at = 0;  // after the last band of the target row
    while (at < bands_.size() && rowOf(at) <= target) ++at;
    // The band joins an existing row, so a flag from its old place must not split that row.
    moving.newRow = false;
    bands_.insert(at, moving);
  }
  relayout();
}

void BandStrip::moveBandEdge(int band, int pixels) {
  // A band that heads its row has no neighbour to its left to resize, so the drag does nothing.
  if (band < 2 || band > bands_.size() || bands_[band - 1].newRow) return;
  QWidget* before = bands_[band - 2].frame;
  // The neighbour stops at its size hint: 200 pixels wide with a hint of 180, a drag of -50 gives
  // 180, not 150.
  setBandWidth(band - 1, std::max(before->sizeHint().width(), before->width() + pixels) * kTwipsPerPixel);
}

void BandStrip::contextMenuEvent(QContextMenuEvent* event) { emit contextMenuRequested(event->globalPos()); }

bool BandStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    emit contextMenuRequested(static_cast<QContextMenuEvent*>(event)->globalPos());
    // Marks the event as handled, so the toolbar does not act on it as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmo::shell
