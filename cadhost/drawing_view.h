// The drawing area: shows the active drawing's current space; the wheel zooms about the
// cursor, the middle or right button pans, a left click answers a command waiting for a point
// or selects the object under the cursor (the pick-first selection).
#pragma once

#include "cadhost/drawing_render.h"
#include "cadhost/host_application.h"

#include <QTimer>
#include <QTransform>
#include <QWidget>

namespace cadhost {

class DrawingView : public QWidget {
  Q_OBJECT
 public:
  explicit DrawingView(HostApplication& app, QWidget* parent = nullptr);
  void zoomExtents();
  // Switches model space between the plan and the oblique view.
  void toggleView();

 protected:
  void paintEvent(QPaintEvent*) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  platform::cad::Drawing* drawing() const;
  QTransform transform() const { return fit_ * view_; }

  HostApplication& app_;
  // Changes come in bursts (a program drawing a table makes one per entity): the view paints
  // once per burst interval instead of once per change.
  QTimer repaint_;
  QTransform fit_, view_;  // fit to extents, then the user's zoom and pan (device units)
  QPointF lastPan_;
  ViewKind viewKind_ = ViewKind::Plan;
  int shownDocument_ = 0;
  int viewedDocument_ = 0;  // the drawing whose view kind was chosen
  bool shownPaper_ = false;
};

}  // namespace cadhost
