// Moving toolbar bands between rows and widening them by the grip, without the main window.
#include "zelmo/shell/band_strip.h"

#include <QApplication>
#include <QToolBar>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

// "1 2|3|4 5": the toolbars' tags, rows apart by "|".
QString rows(const BandStrip& strip) {
  QString text;
  for (int n = 1; n <= strip.bandCount(); ++n) {
    if (n > 1) text += strip.bandStartsRow(n) ? "|" : " ";
    text += QString::number(toolbarTag(strip.toolbarOfBand(n)));
  }
  return text;
}

std::unique_ptr<BandStrip> strip(const QString& arrangement) {
  auto s = std::make_unique<BandStrip>();
  int tag = 0;
  for (const QString& row : arrangement.split(u'|')) {
    bool first = true;
    for (const QString& ignored : row.split(u' ')) {
      (void)ignored;
      auto* toolbar = new QToolBar;
      toolbar->setProperty("tag", ++tag);
      toolbar->addAction(QString("tool %1").arg(tag));
      s->addBand(toolbar, first);
      first = false;
    }
  }
  return s;
}

TEST(BandStrip, MovingABandUpOrDownPutsItAtTheEndOfThatRow) {
  struct Case {
    int band, by;
    const char* after;
  } cases[] = {
      {3, 1, "1 2|4 5 3"},      // alone in its row: the row goes, the band joins the next
      {1, 1, "2|3 1|4 5"},      // the next band heads the row it leaves
      {5, -2, "1 2 5|3|4"},
      {1, -1, "1|2|3|4 5"},     // above the first row: a row of its own
      {4, 1, "1 2|3|5|4"},      // below the last row: likewise
      {3, -1, "1 2 3|4 5"},
      {2, 0, "1 2|3|4 5"},
  };
  for (const Case& c : cases) {
    auto s = strip("1 2|3|4 5");
    s->moveBandRows(c.band, c.by);
    EXPECT_EQ(rows(*s), QString(c.after)) << "band " << c.band << " by " << c.by;
  }
}

TEST(BandStrip, MovingALeftEdgeResizesTheBandBeforeIt) {
  auto s = strip("1 2|3");
  s->show();
  QApplication::processEvents();
  const int natural = s->bandWidthTwips(1);
  s->moveBandEdge(2, 40);
  QApplication::processEvents();
  EXPECT_EQ(s->bandWidthTwips(1), natural + 40 * 15);
  s->moveBandEdge(2, -1000);  // never narrower than its buttons
  QApplication::processEvents();
  EXPECT_EQ(s->bandWidthTwips(1), natural);
  const int third = s->bandWidthTwips(3);
  s->moveBandEdge(3, 40);  // heads its row: nothing before it
  QApplication::processEvents();
  EXPECT_EQ(s->bandWidthTwips(3), third);
}

}  // namespace
}  // namespace zelmo::shell
