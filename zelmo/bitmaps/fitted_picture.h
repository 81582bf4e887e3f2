// A picture shown whole in whatever room its window gives it: one larger than the room is scaled
// down, keeping its proportions, and none is scaled up. It never asks its window for more room,
// so a large picture cannot push the window's buttons off the screen.
#pragma once

#include <QImage>
#include <QLabel>

namespace zelmo::bitmaps {

class FittedPicture : public QLabel {
 public:
  explicit FittedPicture(QWidget* parent = nullptr) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

  // The picture at its own size; the label's pixmap is what is shown of it.
  void setPicture(const QImage& picture);
  void clearPicture() { setPicture({}); }

  QSize sizeHint() const override { return minimumSizeHint(); }
  QSize minimumSizeHint() const override { return {16, 16}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QImage picture_;
};

}  // namespace zelmo::bitmaps
