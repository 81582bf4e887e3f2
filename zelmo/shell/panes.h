// The panes around the main window's client area: the rule trees, the debugger listing, the
// debugger stacks, and the logo banner.
#pragma once

#include "zelmo/shell/rule_trees.h"

#include <QColor>
#include <QList>
#include <QTreeWidget>
#include <QWidget>

class QCheckBox;
class QHelpEvent;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QSplitter;
class QSplitterHandle;
class QTabWidget;
class QToolButton;

namespace zelmo::shell {

// A banner painted with a colour gradient in strips; the caption is drawn rotated when the
// banner is taller than wide.
class LogoBanner : public QWidget {
  Q_OBJECT
 public:
  LogoBanner(const QString& name, const QString& caption, QWidget* parent = nullptr);
  void setCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// The strips of a banner's gradient: from the left edge, each width / 255 pixels wide (at least
// 1); the first two take the start colour, strip k the start colour moved toward the end colour
// by (k - 1) * strip width / banner width. The last strip may reach past the right edge.
struct BannerStrip {
  int left;
  int width;
  QColor colour;
};
QList<BannerStrip> bannerStrips(int width, const QColor& start, const QColor& end);

// A pane's title bar: banner, icon, title label and (optionally) a close button "X". The banner
// is a gradient from the start colour (black) to the end colour (the button face).
class PaneTitle : public QWidget {
  Q_OBJECT
 public:
  PaneTitle(const QString& banner, const QString& label, const QString& icon, const QString& closeButton,
            QWidget* parent = nullptr);
  QLabel* label() const { return label_; }
  QToolButton* closeButton() const { return close_; }
  void setColours(const QColor& start, const QColor& end);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QToolButton* close_ = nullptr;
  QColor start_{Qt::black};
  QColor end_;
};

class TreePane : public QWidget {
  Q_OBJECT
 public:
  explicit TreePane(QWidget* parent = nullptr);
  PaneTitle* title() const { return title_; }
  QTabWidget* tabs() const { return tabs_; }  // SSTree
  const RuleTreeSet& trees() const { return trees_; }
  RuleTree* tv0() const { return tv0_; }

 private:
  PaneTitle* title_;
  QTabWidget* tabs_;
  RuleTreeSet trees_;
  RuleTree* tv0_;
};

class DebugPane : public QWidget {
  Q_OBJECT
 public:
  explicit DebugPane(QWidget* parent = nullptr);
  PaneTitle* title() const { return title_; }
  QListWidget* marks() const { return marks_; }    // lstDebugMark
  QListWidget* syntax() const { return syntax_; }  // lstDebugSyntax
  QListWidget* listing() const { return listing_; }  // lstDebug
  QCheckBox* ifTrue() const { return ifTrue_; }
  QCheckBox* ifFalse() const { return ifFalse_; }
  // Labels the branch boxes; the column they stand in, left of the lists, widens to the wider.
  void setBranchLabels(const QString& yes, const QString& no);
  // The width of that column.
  int branchColumnWidth() const;

 private:
  PaneTitle* title_;
  QHBoxLayout* lists_;
  QListWidget* marks_;
  QListWidget* syntax_;
  QListWidget* listing_;
  QCheckBox* ifTrue_;
  QCheckBox* ifFalse_;
};

// A two-column list of the stacks pane whose first column keeps its share of the list's width
// as the list is resized, except for the room the second column's values need; the user's drag
// of the column's edge sets a new share. A text cut short shows whole in its tooltip.
class StackList : public QTreeWidget {
  Q_OBJECT
 public:
  StackList(const QString& name, QWidget* parent = nullptr);
  // The second column's width over the first's; 0 gives the whole width to the first column.
  double columnShare() const { return share_; }
  void setColumnShare(double share);
  // The width that shows every row whole with the columns in their share; 0 without rows.
  int widthForRows() const;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void fitColumns();
  // The width that shows a column's widest text and its title.
  int neededWidth(int column) const;
  int firstColumnWidth(int listWidth) const;
  void showCutText(const QHelpEvent& event);

  double share_ = 1.0;
  bool fitting_ = false;  // the columns are being fitted, not dragged by the user
};

class StackPane : public QWidget {
  Q_OBJECT
 public:
  explicit StackPane(QWidget* parent = nullptr);
  QToolButton* closeButton() const { return close_; }
  QTreeWidget* result() const { return result_; }  // lvResult
  QTreeWidget* cf() const { return cf_; }          // lvCF
  QTreeWidget* stack() const { return stack_; }    // lvStack
  PaneTitle* resultTitle() const { return resultTitle_; }
  PaneTitle* cfTitle() const { return cfTitle_; }
  PaneTitle* stackTitle() const { return stackTitle_; }
  // The splitter between the three lists, whose drags the main window stores.
  QSplitter* listSplitter() const { return splitter_; }
  // Each list's width as a share of the pane's inner width (result, control flow, statements).
  QList<double> listShares() const;
  // Gives the three lists these shares of the pane's width.
  void setListShares(const QList<double>& shares);
  // Each list's second-column width over its first (result, control flow, statements).
  QList<double> columnShares() const;
  void setColumnShares(const QList<double>& shares);
  // Keeps the lists beside a splitter the user let go of at least 1700 twips wide.
  void snapSplitter(const QSplitterHandle* handle);
  // Widens a list too narrow for its rows by the room the other lists do not need for theirs.
  void fitListsToRows();

 private:
  QToolButton* close_;
  QSplitter* splitter_;
  StackList* result_;
  StackList* cf_;
  StackList* stack_;
  PaneTitle* resultTitle_;
  PaneTitle* cfTitle_;
  PaneTitle* stackTitle_;
};

}  // namespace zelmo::shell
