// Reading the main window's stored layout.
#include "zelmo/shell/layout_settings.h"

#include "common/vb.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace zelmo::shell {

// The text is cut at the decimal sign and the exponent, and each piece is read separately.
// "2.5E-01" gives (2 + 0.5) * 10^-1 = 0.25.
float parseDecimalText(const QString& text) {
  qsizetype point = text.indexOf(u'.');
  if (point < 0) point = text.indexOf(u',');
  qsizetype exponent = text.indexOf(u'E');
  if (exponent < 0) exponent = text.indexOf(u'e');
  const auto val = [](const QString& t) { return common::vb::val(t); };
  const auto fraction = [&](qsizetype from, qsizetype to) {
    qsizetype end = from;
    while (end < to && text[end].isDigit()) ++end;
    const QString digits = text.mid(from, end - from);
    // Dividing by the digit count keeps leading zeros: "05" gives 5 / 100 = 0.05.
    return digits.isEmpty() ? 0.0 : digits.toDouble() / std::pow(10.0, static_cast<double>(digits.size()));
  };
  double value;
  if (point < 0 && exponent < 0) {
    value = val(text);
  } else if (exponent < 0) {
    value = val(text.left(point)) + fraction(point + 1, text.size());
  } else if (point >= 0 && point < exponent) {
    value = (val(text.left(point)) + fraction(point + 1, exponent)) * std::pow(10.0, val(text.mid(exponent + 1)));
  } else {
    value = val(text.left(exponent)) * std::pow(10.0, val(text.mid(exponent + 1)));
  }
  return static_cast<float>(value);
}

QRect firstStartGeometry(const QRect& available, const QSize& least) {
  QRect geometry(QPoint(), (available.size() * 9 / 10).expandedTo(least));
  geometry.moveCenter(available.center());
  return geometry;
}

// The sum is tested first, so the division never meets zero. Shares already adding up to 1 skip
// the 0.1 check; 18, 1, 1 scales to 0.9, 0.05, 0.05 and becomes thirds.
std::array<double, 3> normaliseShares(double result, double cf, double stack) {
  const double sum = result + cf + stack;
  if (sum <= 0) return {1.0 / 3, 1.0 / 3, 1.0 / 3};
  if (std::abs(sum - 1.0) <= 0.001) return {result, cf, stack};
  std::array<double, 3> shares{result / sum, cf / sum, stack / sum};
  for (double s : shares)
    if (s < 0.1) return {1.0 / 3, 1.0 / 3, 1.0 / 3};
  return shares;
}

// The minimum is applied last and so beats the half: a window of 4000 with a minimum of 2500 gives
// 2500, not 2000.
int paneWidthTwips(double share, int windowTwips, int minimumTwips) {
  const int width = static_cast<int>(windowTwips * share);
  return std::max(minimumTwips, std::min(width, windowTwips / 2));
}

int stacksPaneHeightTwips(double share, int availableTwips) {
  constexpr int least = 2000;
  const int height = std::max(least, static_cast<int>(availableTwips * share));
  // With 6000 available and a share of 0.9, 5400 is cut to 4000; with 3000 available, the cap of
  // 1000 is raised back to 2000.
  return std::max(least, std::min(height, availableTwips - least));
}

QList<int> snapStackSplitter(QList<int> widths, int handle, int minimum) {
  int& left = widths[handle - 1];
  int& right = widths[handle];
  const int both = left + right;
  // Widths 50 and 100 with a minimum of 80 give 70 and 80: the left list is raised to 80, then cut
  // so that the right one keeps its minimum.
  left = std::max(0, std::min(std::max(left, minimum), both - minimum));
  right = both - left;
  return widths;
}

std::optional<QList<BandPlace>> storedBandArrangement(
    const std::function<QString(const QString&, const QString&, const QString&)>& setting) {
  QList<BandPlace> bands;
  QSet<int> seen;
  for (int n = 1; n <= 9; ++n) {
    const QString key = QStringLiteral("Tool%1").arg(n);
    bool ok = false;
    // The fallback is the band's own number, so with nothing stored the toolbars come in order 1
    // to 9.
    const int tag = setting(QStringLiteral("ToolBars\\Child"), key, QString::number(n)).trimmed().toInt(&ok);
    // Nine passes without a repeat, each within 1 to 9, prove that every toolbar occurs once.
    if (!ok || tag < 1 || tag > 9 || seen.contains(tag)) return std::nullopt;
    seen.insert(tag);
    BandPlace band;
    band.toolbarTag = tag;
    band.newRow = n > 1 && setting(QStringLiteral("ToolBars\\Row"), key, QStringLiteral("0")).trimmed().toInt() != 0;
    band.widthTwips = std::max(0, setting(QStringLiteral("ToolBars\\Width"), key, QStringLiteral("0")).trimmed().toInt());
    band.visible = setting(QStringLiteral("ToolBars\\Visible"), key, QStringLiteral("1")).trimmed().toInt() != 0;
    bands.append(band);
  }
  return bands;
}

}  // namespace zelmo::shell
