// Content that scrolls inside its window when the window is made smaller than the content
// needs (tiled among many windows, say), rather than holding the window at the content's least
// size, over its neighbours, or squeezing the content until its texts are cut.
#pragma once

#include <QSize>

class QWidget;

namespace platform::ui {

// Fills `window` with a frameless scroll area and returns the widget to lay the content out in.
// The content is never laid out smaller than its layout needs, nor than `least`; a window
// smaller than that scrolls.
QWidget* scrollingContent(QWidget* window, QSize least = {});

// What a window needs to show all of its content without scrolling: for a window filled by
// scrollingContent, its content's least size; for any other, its own least size.
QSize contentLeastSize(const QWidget* window);

}  // namespace platform::ui
