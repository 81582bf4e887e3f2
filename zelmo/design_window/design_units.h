// How the designer window turns its twips into screen pixels, and its highlighted labels.
#pragma once

#include "zelmo/language/twips.h"

#include <QApplication>
#include <QPalette>
#include <QRect>
#include <QWidget>
#include <cmath>
#include <functional>

namespace zelmo::design_window {

using language::kTwipsPerPixel;

inline int px(int twips) { return int(std::lround(twips / double(kTwipsPerPixel))); }
inline QRect pxRect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }
inline QPoint twipsOf(QPointF pixels) {
  return {int(std::lround(pixels.x() * kTwipsPerPixel)), int(std::lround(pixels.y() * kTwipsPerPixel))};
}

// A caption or message text by number; the fallback when there is no table or it has none.
inline QString tableText(const std::function<QString(int)>& table, int number, const char* fallback) {
  const QString text = table ? table(number) : QString();
  return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// A title or tab label in the window colours, or highlighted as the active one.
inline void setColours(QWidget* w, bool highlighted) {
  QPalette pal = w->palette();
  const QPalette& app = QApplication::palette();
  pal.setColor(QPalette::Window, app.color(highlighted ? QPalette::Highlight : QPalette::Base));
  pal.setColor(QPalette::WindowText, app.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
  w->setPalette(pal);
}

}  // namespace zelmo::design_window
