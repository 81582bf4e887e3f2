// Bands in rows, each a frame around one toolbar.
#include "zelmo/shell/band_strip.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace zelmo::shell {

namespace {
constexpr int kTwipsPerPixel = 15;
}

int toolbarTag(const QToolBar* toolbar) { return toolbar ? toolbar->property("tag").toInt() : 0; }

BandStrip::BandStrip(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
  setObjectName("picButton");
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
}

void BandStrip::addBand(QToolBar* toolbar, bool newRow) {
  auto* frame = new QWidget(this);
  frame->setObjectName(QStringLiteral("band%1").arg(bands_.size() + 1));
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->addWidget(toolbar);
  toolbar->installEventFilter(this);
  bands_.append({frame, toolbar, newRow || bands_.isEmpty()});
  relayout();
}

void BandStrip::relayout() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QLayout* row = item->layout()) {
      while (QLayoutItem* inner = row->takeAt(0)) delete inner;
    }
    delete item;
  }
  QHBoxLayout* row = nullptr;
  for (const Band& band : bands_) {
    if (band.newRow || !row) {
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

void BandStrip::contextMenuEvent(QContextMenuEvent* event) { emit contextMenuRequested(event->globalPos()); }

bool BandStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    emit contextMenuRequested(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmo::shell
