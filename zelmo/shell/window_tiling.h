// Where the Windows menu's tiling puts the child windows: in lines side by side or one above
// the other, every window inside the client area, which never grows for them.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace zelmo::shell {

enum class TileDirection { SideBySide, OneAboveTheOther };

// The windows' places, in the order of their least sizes. They share one line of tiles when
// each gets room for its least size there, else as few lines as give every window that room.
// Where no number of lines does, they take the lines that leave the fewest windows short, and
// those windows grow to their least size, moved back inside the client area where they can be,
// over their neighbours.
QList<QRect> tileWindows(const QSize& client, const QList<QSize>& least, TileDirection direction);

}  // namespace zelmo::shell
