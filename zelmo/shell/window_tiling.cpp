// The tiles of the Windows menu's arrangements.
#include "zelmo/shell/window_tiling.h"

#include <algorithm>
#include <numeric>

namespace zelmo::shell {
namespace {

QRect transposed(const QRect& r) { return {r.y(), r.x(), r.height(), r.width()}; }

// Splits `total` into sizes that add up to it exactly, one per need. When the needs fit, each
// gets at least its need and the room left is shared evenly among the others: a need above
// the even share takes its need. When they do not fit, the sizes follow the needs.
QList<int> shares(int total, const QList<int>& needs) {
  const qsizetype count = needs.size();
  QList<int> sizes(count, 0);
  const qint64 needed = std::accumulate(needs.begin(), needs.end(), qint64(0));
  if (needed > total) {
    int given = 0;
    for (qsizetype i = 0; i < count; ++i) {
      const int end = needed > 0 ? int(qint64(total) * std::accumulate(needs.begin(), needs.begin() + i + 1, qint64(0)) / needed)
                                 : int(qint64(total) * (i + 1) / count);
      sizes[i] = end - given;
      given = end;
    }
    return sizes;
  }
  QList<bool> fixed(count, false);
  int left = total;
  qsizetype open = count;
  for (bool changed = true; changed && open > 0;) {
    changed = false;
    for (qsizetype i = 0; i < count; ++i)
      if (!fixed[i] && qint64(needs[i]) * open > left) {
        fixed[i] = true;
        sizes[i] = needs[i];
        left -= needs[i];
        --open;
        changed = true;
      }
  }
  qsizetype k = 0;
  for (qsizetype i = 0; i < count; ++i)
    if (!fixed[i]) {
      sizes[i] = int(qint64(left) * (k + 1) / open - qint64(left) * k / open);
      ++k;
    }
  return sizes;
}

// Side by side in lines of `perLine` tiles (the last line may hold fewer); the tiles split the
// client exactly by shares of the least sizes.
QList<QRect> tilesInLines(const QSize& client, const QList<QSize>& least, qsizetype perLine) {
  const qsizetype count = least.size();
  QList<int> heights;
  for (qsizetype first = 0; first < count; first += perLine) {
    int highest = 0;
    for (qsizetype i = first; i < std::min(count, first + perLine); ++i) highest = std::max(highest, least[i].height());
    heights.append(highest);
  }
  heights = shares(client.height(), heights);
  QList<QRect> tiles;
  int top = 0;
  for (qsizetype line = 0; line < heights.size(); ++line) {
    const qsizetype first = line * perLine, last = std::min(count, first + perLine);
    QList<int> widths;
    for (qsizetype i = first; i < last; ++i) widths.append(least[i].width());
    widths = shares(client.width(), widths);
    int left = 0;
    for (const int width : widths) {
      tiles.append(QRect(left, top, width, heights[line]));
      left += width;
    }
    top += heights[line];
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
    QList<QRect> tiles = tilesInLines(client, least, perLine);
    const qsizetype n = misfits(tiles, least);
    if (n == 0) return tiles;
    if (n < bestMisfits) {
      best = std::move(tiles);
      bestMisfits = n;
    }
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
