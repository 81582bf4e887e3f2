// The main window's stored layout read back: ratios in either decimal notation, the three
// stack-list shares, and the toolbar band arrangement, each checked before it is used; and the
// limits that pane and list drags keep to.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace zelmo::shell {

// The number a stored ratio holds, with "." or "," as decimal point and an optional exponent:
// "0,25", "0.25" and "2.5E-01" all give 0.25; no number gives 0.
float parseDecimalText(const QString& text);

// Where the main window opens in its normal state when no size is stored: nine tenths of the
// available screen each way, never below its least size, centred on the screen. Its least size
// would cut the tree tabs to a letter.
QRect firstStartGeometry(const QRect& available, const QSize& least);

// Shares of the three stack lists: taken as they are when they add up to 1 (within 0.001);
// otherwise scaled to add up to 1, and made thirds when one of them is then below 0.1.
std::array<double, 3> normaliseShares(double result, double cf, double stack);

// A pane share of the main window's width: at most half the width, at least minimumTwips.
int paneWidthTwips(double share, int windowTwips, int minimumTwips = 2500);

// The stacks pane's height: its share of the height it and the client area above it have
// together (availableTwips), leaving the client area 2000 twips where it can; the pane itself
// is never below 2000 twips.
int stacksPaneHeightTwips(double share, int availableTwips);

// The widths of the three stack lists once the user let go of the splitter before list
// `handle` (1 or 2): the list left of it becomes at least `minimum` wide, then the list right
// of it, which wins where the two lists have not room for both. The other list keeps its width.
// No width becomes negative.
QList<int> snapStackSplitter(QList<int> widths, int handle, int minimum);

struct BandPlace {
  int toolbarTag = 0;  // the toolbar the band shows (1..9)
  bool newRow = false;
  int widthTwips = 0;  // 0 keeps the toolbar's own width
  bool visible = true;
};

// The stored arrangement of the nine bands (sections "ToolBars\Child", "Row", "Width" and
// "Visible", keys "Tool1".."Tool9"), or nothing when the stored toolbars are not each of the
// nine exactly once: a damaged arrangement is never half applied.
std::optional<QList<BandPlace>> storedBandArrangement(const std::function<QString(const QString& section, const QString& key,
                                                                                  const QString& fallback)>& setting);

}  // namespace zelmo::shell
