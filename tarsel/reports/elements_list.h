// The elements list ("VEL", "ВЕДОМОСТЬ ЭЛЕМЕНТОВ"): per mark its sketch, and per part that
// carries support forces its row number, section, the forces M, N and Q, design group, steel
// grade and note. Drawn page by page after the user placed its outline (the whole model, or the
// marks labelled on the working drawing), or as one table the user moves into place.
#pragma once

#include "tarsel/reports/report_frame.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel::reports {

inline constexpr const char* kCodeVel = "VEL";
inline constexpr const char* kElementsFieldSeparator = "===";
inline constexpr int kElementsPageWidth = 185;
// The lowest y a page's rows may reach.
inline constexpr int kElementsPageBottom = 5;

// The sketch blocks the list knows; other sketch names from the model are not inserted.
const QStringList& sketchKeys();

// One row of allm as the list reads it.
struct ElementsListRow {
  QString mprefixMpn, kmname, usilm, usiln, usilq, profile, profclass, note, grkonstr, mater, eskiz, mp, spn;
};

// allm ordered by mprefix_mpn (then grid order).
std::vector<ElementsListRow> readElementsListRows(platform::db::Connection& own);

// 1 when some row has no assembly or no part number (the model must be renumbered), else 0.
int CheckNumbering(const std::vector<ElementsListRow>& rows);

// A force as the list writes it: "*" is empty, "+-5" and "-+5" are "%%p5".
QString forceText(const QString& force);

// What a list leaves out, for telling the user before it is drawn.
struct ElementsListOmissions {
  // Marks with forces but without a КМ name that are not listed: of neighbouring groups only the
  // first of each mark name is kept, and no drawing label can name a mark that has none.
  int unnamedLeftOut = 0;
  // The drawing's marks: the assemblies whose КМ name a label of the drawing names.
  int matchedAssemblies = 0;
};

// ElementsListLine texts ("==="-separated, 12 fields). marks: the drawing's labels (mode 1);
// none: the whole model (mode 0). sortByMark: the sortkmname flag.
QStringList BuildElementsList(const std::vector<ElementsListRow>& rows, const std::optional<QStringList>& marks,
                              bool sortByMark, ElementsListOmissions* omitted = nullptr);
// What the user is told about a list before it is drawn (empty when it holds every mark): the
// marks left out for want of a КМ name, a list without rows, or, for the drawing's marks, why
// none of them is listed.
QString elementsListNotice(const QStringList& lines, const ElementsListOmissions& omitted,
                           const std::optional<QStringList>& marks = std::nullopt);

// Where the mark groups of a list lie in a table drawn in one piece from its frame top, and
// where each page ends: a group is never split between pages.
class ElementsPagePlan {
 public:
  // The heading takes 40 units below the frame top; each line one row step.
  ElementsPagePlan(const QStringList& lines, double frameTop, int rowStep);

  double tableTop() const { return top_; }
  double tableBottom() const { return bottom_; }
  int groupCount() const { return int(groupFirstLine_.size()); }
  // The bottom y of group g (0-based) in the one-piece table.
  double groupBottom(int g) const { return groupBottom_[size_t(g)]; }
  int groupFirstLine(int g) const { return groupFirstLine_[size_t(g)]; }

  // The line after the last one that fits on a page starting with line `start`, whose rows
  // begin at y `rowsTop`: groups are taken while they end at or above the page bottom, and
  // always the page's first. Consecutive pages must be asked in order.
  int pageEnd(int start, double rowsTop);

 private:
  double top_ = 0, bottom_ = 0;
  double reference_ = 0;  // the top of the next page's first group, in one-piece coordinates
  std::vector<double> groupBottom_;
  std::vector<int> groupFirstLine_;
  int lineCount_ = 0;
};

// The column widths, last column 9.
const std::vector<double>& elementsListWidths();

// Draws one page with a started (first page: attached) engine: pages after the first carry
// "ПРОДОЛЖЕНИЕ" and the column numbers. nextLine: the page's first line in, the next page's
// out (0 when done); rightX grows by a page width.
void DrawElementsList(MyAcadDraw& draw, Tspecparams& params, const QStringList& lines, ElementsPagePlan& plan,
                      int& nextLine, double& topY, double& rightX);

// The whole list as one table with a started engine, from line `first`.
void drawElementsTable(MyAcadDraw& draw, const QStringList& lines, int first);

// The commands: the whole model paged (TBvedel_new), the drawing's marks paged (TBvedeldwg,
// MIvedraw), the whole model as one table (MIvemod).
void runElementsListPaged(ReportContext& context);
void runElementsListOfDrawing(ReportContext& context);
void runElementsListTable(ReportContext& context);

}  // namespace tarsel::reports
