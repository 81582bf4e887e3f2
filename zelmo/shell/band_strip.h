// The strip of toolbar bands at the top of the main window: nine bands, each holding one
// toolbar, in rows; the user shows or hides them from the strip's pop-up menu and moves them
// by the grip at their left: up or down into another row, sideways to widen or narrow the
// band before them.
#pragma once

#include <QList>
#include <QWidget>

class QToolBar;
class QVBoxLayout;

namespace zelmo::shell {

class BandStrip : public QWidget {
  Q_OBJECT
 public:
  explicit BandStrip(QWidget* parent = nullptr);

  // Appends a band for the toolbar; newRow starts a new row of bands.
  void addBand(QToolBar* toolbar, bool newRow);
  int bandCount() const { return bands_.size(); }
  QToolBar* toolbarOfBand(int band) const;  // band 1..n
  bool bandStartsRow(int band) const;
  bool bandVisible(int band) const;
  // The band of the toolbar whose tag is given (1..9), or 0.
  int bandOfTag(int tag) const;
  void setBandVisible(int band, bool visible);
  // The band's width and minimum width become the sum of its buttons' widths (twips, halves
  // to even after each addition), its minimum height that of its first button.
  int fitBand(int band);
  // The band's width on screen (twips); a hidden band keeps the width it was last given.
  int bandWidthTwips(int band) const;
  // Widens the band to the width (twips); it never gets narrower than its toolbar's buttons.
  void setBandWidth(int band, int twips);
  // Moves the band by whole rows (negative: up) to the end of that row; past the first or the
  // last row it begins a row of its own there.
  void moveBandRows(int band, int rows);
  // Moves the band's left edge by the pixels: the band before it in its row grows or shrinks.
  void moveBandEdge(int band, int pixels);

 signals:
  void contextMenuRequested(const QPoint& globalPos);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Band {
    QWidget* frame;
    QToolBar* toolbar;
    bool newRow;
    int widthTwips = 0;
  };
  void relayout();
  int rowOf(int index) const;  // 0-based band index to 0-based row
  friend class BandGrip;

  QVBoxLayout* rows_;
  QList<Band> bands_;
};

// The number a toolbar carries as its tag (1 to 9), from its "tag" property.
int toolbarTag(const QToolBar* toolbar);

}  // namespace zelmo::shell
