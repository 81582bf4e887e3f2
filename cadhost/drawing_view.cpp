// Painting, zooming, panning and picking in the drawing area.
#include "cadhost/drawing_view.h"


#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace cadhost {

namespace {
// Short enough to look immediate, long enough that a burst of changes costs a few paints.
constexpr int kRepaintIntervalMs = 40;
}  // namespace

DrawingView::DrawingView(HostApplication& app, QWidget* parent) : QWidget(parent), app_(app) {
  setMinimumSize(320, 240);
  setMouseTracking(false);
  setAutoFillBackground(false);
  repaint_.setSingleShot(true);
  repaint_.setInterval(kRepaintIntervalMs);
  connect(&repaint_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  connect(&app_, &HostApplication::changed, this, [this] {
    platform::cad::OpenDocument* doc = app_.session().active();
    const int id = doc ? doc->id : 0;
    const bool paper = doc && doc->drawing->paperSpaceActive;
    if (id != shownDocument_ || paper != shownPaper_) zoomExtents();
    if (!repaint_.isActive()) repaint_.start();
  });
  connect(&app_, &HostApplication::zoomExtentsRequested, this, &DrawingView::zoomExtents);
}

platform::cad::Drawing* DrawingView::drawing() const {
  platform::cad::OpenDocument* doc = app_.session().active();
  return doc ? doc->drawing.get() : nullptr;
}

void DrawingView::zoomExtents() {
  platform::cad::OpenDocument* doc = app_.session().active();
  shownDocument_ = doc ? doc->id : 0;
  shownPaper_ = doc && doc->drawing->paperSpaceActive;
  if (doc && !shownPaper_ && doc->id != viewedDocument_) viewKind_ = defaultView(*doc->drawing);
  viewedDocument_ = doc ? doc->id : 0;
  fit_ = doc ? fitTransform(spaceBox(*doc->drawing, shownPaper_, viewKind_), size()) : QTransform();
  view_.reset();
  update();
}

void DrawingView::toggleView() {
  viewKind_ = viewKind_ == ViewKind::Plan ? ViewKind::Oblique : ViewKind::Plan;
  zoomExtents();
}

void DrawingView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (auto* d = drawing()) paintDrawing(p, *d, d->paperSpaceActive, transform(), viewKind_);
  if (app_.commandLine().waitingForPick()) {
    p.setPen(Qt::darkBlue);
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignLeft, app_.commandLine().pickPrompt());
  }
}

void DrawingView::wheelEvent(QWheelEvent* event) {
  const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
  const QPointF at = event->position();
  view_ *= QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(factor, factor) * QTransform::fromTranslate(at.x(), at.y());
  update();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  lastPan_ = event->position();
  if (event->button() != Qt::LeftButton) return;
  auto* d = drawing();
  if (!d) return;
  const QPointF world = transform().inverted().map(event->position());
  if (app_.commandLine().waitingForPick()) {
    app_.commandLine().pick({world.x(), world.y(), 0});
    return;
  }
  // Select the nearest object whose box holds the click (within 5 pixels).
  const double tolerance = 5 / std::max(1e-9, std::sqrt(std::abs(transform().determinant())));
  d->pickfirst.clear();
  for (const auto& e : d->entities()) {
    if (e->paperSpace != d->paperSpaceActive) continue;
    const platform::cad::Box b = viewBox(*d, *e, d->paperSpaceActive ? ViewKind::Plan : viewKind_);
    if (world.x() >= b.min.x - tolerance && world.x() <= b.max.x + tolerance && world.y() >= b.min.y - tolerance &&
        world.y() <= b.max.y + tolerance) {
      d->pickfirst = {e->handle};
      break;
    }
  }
  update();
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & (Qt::MiddleButton | Qt::RightButton))) return;
  const QPointF delta = event->position() - lastPan_;
  lastPan_ = event->position();
  view_ *= QTransform::fromTranslate(delta.x(), delta.y());
  update();
}

void DrawingView::resizeEvent(QResizeEvent*) { zoomExtents(); }

}  // namespace cadhost
