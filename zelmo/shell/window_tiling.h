// Where the Windows menu's tiling puts the child windows: in lines side by side or one above
// the other, every window inside the client area, which never grows for them, and no window
// over another.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace zelmo::shell {

enum class TileDirection { SideBySide, OneAboveTheOther };

// The windows' places, in the order of their least sizes: tiles that share the client area
// exactly, none over another. The windows take as few lines as give every window room for its
// least size, a window that needs more room than an even share taking a larger one (a line as
// high as its highest window needs). Where no number of lines gives every window its room, the
// lines that leave the fewest windows short are taken, and shares follow the needs; a window
// then shows less than all of itself (it scrolls).
QList<QRect> tileWindows(const QSize& client, const QList<QSize>& least, TileDirection direction);

}  // namespace zelmo::shell
