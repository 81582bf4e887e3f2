// The tiles of the Windows menu's arrangements.
#include "zelmo/shell/window_tiling.h"

#include <algorithm>

namespace zelmo::shell {
namespace {

QRect transposed(const QRect& r) { return {r.y(), r.x(), r.height(), r.width()}; }

// Side by side in as few lines as hold `perLine` tiles each (the last line may hold fewer,
// which are then wider); the tiles split the client exactly, the remainder going to the last.
QList<QRect> tilesInLines(const QSize& client, qsizetype count, qsizetype perLine) {
  QList<QRect> tiles;
  const int lines = int((count + perLine - 1) / perLine);
  for (int line = 0; line < lines; ++line) {
    const int inLine = int(std::min(perLine, count - tiles.size()));
    const int top = line * client.height() / lines;
    const int bottom = (line + 1) * client.height() / lines;
    for (int i = 0; i < inLine; ++i) {
      const int left = i * client.width() / inLine;
      const int right = (i + 1) * client.width() / inLine;
      tiles.append(QRect(left, top, right - left, bottom - top));
    }
  }
  return tiles;
}

qsizetype misfits(const QList<QRect>& tiles, const QList<QSize>& least) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < tiles.size(); ++i)
    if (least[i].width() > tiles[i].width() || least[i].height() > tiles[i].height()) ++count;
  return count;
}

QList<QRect> sideBySide(const QSize& client, const QList<QSize>& least) {
  const qsizetype count = least.size();
  QList<QRect> best;
  qsizetype bestMisfits = count + 1;
  for (qsizetype lines = 1; lines <= count; ++lines) {
    const qsizetype perLine = (count + lines - 1) / lines;
    if ((count + perLine - 1) / perLine < lines) continue;  // the same lines as a count before
    QList<QRect> tiles = tilesInLines(client, count, perLine);
    const qsizetype n = misfits(tiles, least);
    if (n == 0) return tiles;
    if (n < bestMisfits) {
      best = std::move(tiles);
      bestMisfits = n;
    }
  }
  for (qsizetype i = 0; i < best.size(); ++i) {
    QRect& tile = best[i];
    tile.setSize(tile.size().expandedTo(least[i]));
    tile.moveLeft(std::max(0, std::min(tile.left(), client.width() - tile.width())));
    tile.moveTop(std::max(0, std::min(tile.top(), client.height() - tile.height())));
  }
  return best;
}

}  // namespace

QList<QRect> tileWindows(const QSize& client, const QList<QSize>& least, TileDirection direction) {
  if (least.isEmpty() || client.isEmpty()) return {};
  if (direction == TileDirection::SideBySide) return sideBySide(client, least);
  QList<QSize> turned;
  for (const QSize& s : least) turned.append(s.transposed());
  QList<QRect> tiles = sideBySide(client.transposed(), turned);
  for (QRect& tile : tiles) tile = transposed(tile);
  return tiles;
}

}  // namespace zelmo::shell
