// Scales the shown picture to the label's room whenever either changes.
#include "zelmo/bitmaps/fitted_picture.h"

#include <QPixmap>
#include <QResizeEvent>

namespace zelmo::bitmaps {

void FittedPicture::setPicture(const QImage& picture) {
  picture_ = picture;
  fit();
}

void FittedPicture::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

// Scales from picture_, never from the pixmap shown, so repeated resizing loses no detail. An 800
// by 600 picture in a 400 by 400 room becomes 400 by 300; an empty room gets it unscaled.
void FittedPicture::fit() {
  if (picture_.isNull()) {
    clear();
    return;
  }
  const QSize room = contentsRect().size();
  const bool fits = picture_.width() <= room.width() && picture_.height() <= room.height();
  setPixmap(QPixmap::fromImage(
      fits || room.isEmpty() ? picture_ : picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace zelmo::bitmaps
