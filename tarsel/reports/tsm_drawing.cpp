// The technical specification of metal: the drawn table and the command.
#include "tarsel/reports/tsm_report.h"

#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/record_strings.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/profile_designation.h"

#include <algorithm>

namespace tarsel::reports {
namespace {

// Draws the metal specification and runs its command. runTechnicalSpecification streams the model
// into a collector, refuses unsuitable data, stores and re-reads the lines, then starts the
// drawing engine. drawTsm draws the heading, the kinds with their subtotals, the object summary
// and finally the vertical rules. TsmTable carries the sums between these steps: the masses of a
// line go to its grade within the kind, and each grade subtotal goes on to the object's grades, so
// the kinds must be drawn before the summary.
constexpr const char* kTitle = "ТЕХНИЧЕСКАЯ СПЕЦИФИКАЦИЯ МЕТАЛЛА НА ОБЪЕКТ";
constexpr double kRowDy = 6;
constexpr double kRowDx = 3;
constexpr double kRuleWidth = 0.3;

using Sums = std::vector<double>;

void addTo(Sums& sums, const Sums& more) {
  // The target must be at least as long as the addend; the sums here are sized by the category
  // count.
  for (size_t i = 0; i < more.size(); ++i) sums[i] += more[i];
}

double totalOf(const Sums& sums) {
  double t = 0;
  for (double v : sums) t += v;
  return t;
}

// "==m1==m2...==total": the mass cells of a row.
QString massCells(const Sums& sums) {
  QString text;
  for (double v : sums) text += QStringLiteral("==") + FormatMass(v);
  return text + QStringLiteral("==") + FormatMass(totalOf(sums));
}

// A designation as a coded cell text. Every designation of the list starts with its code ("_x",
// "SG", "R", "*"), except the bare thickness of an expanded or lentil sheet ("10"), whose first
// digit would otherwise be read as an unknown code and lost.
QString codedDesignation(const QString& designation) {
  return !designation.isEmpty() && designation[0].isDigit() ? designation : QLatin1Char('@') + designation;
}

// The rows of one table, drawn in order; keeps the grade and object sums.
class TsmTable {
 public:
  TsmTable(MyAcadDraw& draw, int categories) : d_(draw), n_(categories) {}

  // The number after "text" in a row is the column of its first cell, and "==" moves to the next.
  // "@@ text 1" starts at the grade, and "====" leaves grade and designation empty.
  void row(const QString& text) { d_.DrawRecordRow(text, 1, kRowDy, kRowDx); }
  void across() { d_.DrawCellItem(QStringLiteral("line"), {0}); }
  void fromGrade() { d_.DrawCellItem(QStringLiteral("line"), {1}); }
  void heavy() { d_.DrawCellItem(QStringLiteral("pline"), {0}); }

  // Works by comparing neighbouring lines, so they must be grouped by kind and, within a kind, by
  // grade. A grade that came back later in the same kind would get a second subtotal.
  void drawKinds(const std::vector<TsmLine>& lines, const std::function<QString(const QString&)>& kindTitle) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const TsmLine& line = lines[i];
      const bool newKind = i == 0 || lines[i - 1].kind != line.kind;
      if (newKind) {
        startKind(line, i > 0, kindTitle(line.kind));
      } else if (lines[i - 1].grade != line.grade) {
        fromGrade();
        startGrade(line);
      } else {
        ++kindRows_;
        fromGrade();
        row(QStringLiteral("@@ text 2") + codedDesignation(line.designation) + massCells(line.masses));
        // Only a line that continues the grade is added here; the first line of a grade is already
        // in the sums that startGrade creates.
        addTo(kindGrades_.back().second, line.masses);
      }
      const bool last = i + 1 == lines.size();
      // A subtotal is drawn here when the grade changes inside a kind. The last grade of a kind
      // gets its subtotal from endKind.
      if (!last && lines[i + 1].kind == line.kind && lines[i + 1].grade != line.grade) gradeSubtotal();
      if (last || lines[i + 1].kind != line.kind) endKind();
    }
  }

  void drawObjectSummary(const std::function<QString(const QString&)>& standardOf) {
    // Leaves three empty rows between the last kind and the summary.
    across();
    d_.NextRow(1, 0);
    fromGrade();
    d_.NextRow(1, 0);
    fromGrade();
    d_.NextRow(1, 0);
    across();
    // The object total is added up from the grade sums, so it agrees with the grade rows printed
    // below it.
    Sums all(size_t(n_), 0.0);
    for (const auto& grade : objectGrades_) addTo(all, grade.second);
    row(QStringLiteral("@@ text 0Всего масса металла====") + massCells(all));
    across();
    for (size_t g = 0; g < objectGrades_.size(); ++g) {
      const auto& [grade, sums] = objectGrades_[g];
      const QString cells = QStringLiteral("==") + grade + QStringLiteral("==") + standardOf(grade) + massCells(sums);
      // The caption "В том числе по маркам металла" takes two rows: its second part shares the row
      // of the second grade, or gets a row of its own when there is just one grade.
      if (g == 0) {
        row(QStringLiteral("@@ text 0В том числе по маркам") + cells);
        fromGrade();
        if (objectGrades_.size() == 1) row(QStringLiteral("@@ text 0металла"));
      } else if (g == 1) {
        // No line is drawn first here, because the branch of the first grade has already drawn the
        // one above this row.
        row(QStringLiteral("@@ text 0металла") + cells);
      } else {
        fromGrade();
        row(QStringLiteral("@@ text 0") + cells);
      }
    }
    heavy();
  }

 private:
  void startKind(const TsmLine& line, bool afterAnother, const QString& title) {
    kindGrades_.clear();
    // Starts at 1 for the first grade's row, which is why startGrade is then called with countRow
    // false.
    kindRows_ = 1;
    // The number of "@"-separated title lines is kept so that endKind can make the kind tall
    // enough.
    titleLines_ = int(title.split(QLatin1Char('@')).size());
    if (afterAnother) across();
    d_.DrawMultiLineCell(QStringLiteral("@ mtext 0") + title, kRowDy, kRowDx);
    startGrade(line, false);
  }

  void startGrade(const TsmLine& line, bool countRow = true) {
    if (countRow) ++kindRows_;
    // The masses of the grade's first line are the starting value of its subtotal.
    kindGrades_.push_back({line.grade, line.masses});
    row(QStringLiteral("@@ text 1") + line.grade + QStringLiteral("==") + codedDesignation(line.designation) + massCells(line.masses));
  }

  // "Итого" under the designation, so the grade's sums stand in their category columns.
  void gradeSubtotal() {
    const auto& [grade, sums] = kindGrades_.back();
    fromGrade();
    row(QStringLiteral("@@ text 2Итого") + massCells(sums));
    // Grades are matched by exact text across kinds, and a new one is appended, so the object's
    // grades stay in order of first appearance.
    auto it = std::find_if(objectGrades_.begin(), objectGrades_.end(), [&](const auto& g) { return g.first == grade; });
    if (it == objectGrades_.end()) it = objectGrades_.insert(it, {grade, Sums(size_t(n_), 0.0)});
    addTo(it->second, sums);
  }

  void endKind() {
    gradeSubtotal();
    // Adds empty rows until the title fits beside the lines. A five-line title next to two lines
    // of one grade and their subtotal gets 5 - 2 - 1 = 2 more; a short title gets none.
    for (int i = titleLines_ - kindRows_ - 1; i > 0; --i) {
      fromGrade();
      row(QStringLiteral("@@ text 0"));
    }
    Sums kind(size_t(n_), 0.0);
    // The kind's total comes from its grade sums, which are complete only after the
    // gradeSubtotal() call above.
    for (const auto& g : kindGrades_) addTo(kind, g.second);
    across();
    row(QStringLiteral("@@ text 0Всего профиля====") + massCells(kind));
    across();
    // Repeats the grade sums under the kind's total, with the caption on the first row alone.
    for (size_t g = 0; g < kindGrades_.size(); ++g) {
      const QString cells = QStringLiteral("==") + kindGrades_[g].first + QStringLiteral("==") + massCells(kindGrades_[g].second);
      if (g == 0) {
        row(QStringLiteral("@@ text 0Итого масса металла") + cells);
      } else {
        fromGrade();
        row(QStringLiteral("@@ text 0") + cells);
      }
    }
  }

  MyAcadDraw& d_;
  int n_;
  std::vector<std::pair<QString, Sums>> kindGrades_;   // grades of the current kind, in order
  std::vector<std::pair<QString, Sums>> objectGrades_;  // grades of the object, first appearance
  // Counts the profile lines of the current kind; subtotal rows are not included.
  int kindRows_ = 0;
  int titleLines_ = 1;
};

void drawHeading(MyAcadDraw& d, const QStringList& categories, double h) {
  const int n = int(categories.size());
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.SelectTextHeight(1);
  d.TextInCell(QString::fromUtf8(kTitle), d.tableLeft(), d.frameTop(), d.frameRight(), d.frameTop() - 10);
  d.NextRow(0, -10);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.SelectTextHeight(2);
  const struct {
    int column;
    double dx;
    std::vector<std::pair<QString, double>> texts;
  } columnHeads[] = {
      {0, 3, {{"Вид профиля", 6}, {"и ГОСТ", 11}}},
      {1, 3, {{"Марка", 6}, {"металла", 11}, {"и ГОСТ", 16}}},
      {2, 3, {{"Обозначение", 6}, {"и размер", 11}, {"профиля", 16}}},
      {3, 2, {{"        Масса металла по элементам", 6}, {"                 конструкций, кг", 11}}},
  };
  for (const auto& head : columnHeads)
    for (const auto& [text, dy] : head.texts) {
      d.ColumnX(head.column, head.dx);
      d.TextAt(text, dy);
    }
  d.NextRow(0, -15);
  // This rule under the shared mass caption lies 10 + 15 = 25 below the top, where the rules
  // between the category columns begin.
  d.DrawCellItem(QStringLiteral("pline"), {3, n + 3});
  d.NextRow(0, -30);
  for (int i = 0; i < n; ++i) {
    const QStringList lines = splitCategoryTitle(categories[i]);
    const int k = int(lines.size());
    // Spreads k lines of height h evenly over a column 20 wide, with equal gaps at both edges. For
    // h = 2.5 and k = 3 the gap is 12.5 / 4 = 3.125, so the step is 5.625 and the last line stands
    // at 16.875, leaving 3.125. k is at least 1, as splitCategoryTitle returns at least one line.
    const double step = (20 - k * h) / (k + 1) + h;
    d.ColumnX(i + 3, step);
    for (const QString& line : lines) {
      d.RotatedTextAt(line, 2, 90);
      d.MoveX(step);
    }
  }
  // The same formula for a single line, which centres the text in the last column.
  d.ColumnX(n + 3, h + (20 - h) / 2);
  d.RotatedTextAt(QStringLiteral("Общая масса, кг"), 2, 90);
  d.DrawCellItem(QStringLiteral("pline"), {0});
}

void drawVerticalRules(MyAcadDraw& d, int n) {
  // Takes the current position as the lower end, so it has to run after the last row is drawn.
  const double bottom = d.currentY(), top = d.frameTop();
  const auto rule = [&](double x, double from) { d.WidePolyline(x, from, x, bottom, kRuleWidth); };
  rule(d.columnLeft(0), top);
  rule(d.frameRight(), top);
  // These columns reach up to the title band, n + 3 being the column of the total mass.
  for (int c : {1, 2, 3, n + 3}) rule(d.columnLeft(c), top - 10);
  // The rules between categories stop below the shared caption. With a single category the loop
  // does nothing.
  for (int c = 4; c <= n + 2; ++c) rule(d.columnLeft(c), top - 25);
}

// The title of a kind outside the built-in table: the host profile catalogue's Russian name,
// else its RunName.
QString catalogueKindTitle(Tzs56* zs56, const QString& kind) {
  // Without a catalogue object, and likewise for an unknown kind or a database error, the title is
  // empty and the drawing goes on.
  if (!zs56) return {};
  try {
    auto query = zs56->CreateQuery(QString::fromLatin1(kProfileKey));
    const QStringList columns = query->columnNames(QStringLiteral("ProfileMasterTable"));
    // The Russian column may be absent from the catalogue, so its presence is checked before its
    // value is read.
    const bool hasRussian = columns.contains(QStringLiteral("Russian"), Qt::CaseInsensitive);
    platform::db::Recordset rs(*query, QStringLiteral("SELECT * FROM ProfileMasterTable WHERE TypeNameText = ?"), {kind});
    if (rs.eof()) return {};
    if (hasRussian && !rs.text(QStringLiteral("Russian")).isEmpty()) return rs.text(QStringLiteral("Russian"));
    return rs.text(QStringLiteral("RunName"));
  } catch (const platform::db::DbError&) {
    return {};
  }
}

// Ends the command with a message: hourglass off first, nothing drawn.
[[noreturn]] void refuse(ReportFrame& frame, const QString& message) {
  frame.endWait();
  ShowInfo(message);
  throw platform::ui::SilentAbort();
}

}  // namespace

std::vector<double> tsmColumnWidths(int categoryCount) {
  std::vector<double> widths{65, 40, 45};
  // One column of 20 per category plus one for the total. Three categories give seven columns, 150
  // + 80 = 230 wide. drawHeading relies on the 20.
  widths.insert(widths.end(), size_t(categoryCount) + 1, 20.0);
  return widths;
}

void drawTsm(MyAcadDraw& draw, const TsmData& data, double headerHeight,
             const std::function<QString(const QString&)>& kindTitle) {
  const int n = int(data.categories.size());
  drawHeading(draw, data.categories, headerHeight);
  TsmTable table(draw, n);
  table.drawKinds(data.lines, kindTitle);
  // Must follow drawKinds, which fills the object's grade sums.
  table.drawObjectSummary([](const QString& grade) { return SteelStandardOfGrade(grade); });
  drawVerticalRules(draw, n);
}

void runTechnicalSpecification(ReportContext& context) {
  // Without a read model the command does nothing, AutoCAD or not.
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  ReportFrame frame(context, FrameSteps{});
  // Grouping and the structure filter hide rows the sums need.
  if (context.releaseGroupingAndFilter) context.releaseGroupingAndFilter();
  platform::db::Connection& own = frame.own();

  const CategoryTable categories = readCategoryTable(own);
  // Without a zs56 object, parts take the role of their main part.
  TsmCollector collector(categories, context.zs56 ? context.zs56->useRoleFlag : true);
  forEachTsmSourceRow(own, categories, [&](const TsmSourceRow& row) { collector.add(row); });
  // The check is made after the whole model has been read but before anything is stored, so a
  // refusal leaves tsm_work as it was.
  if (const std::optional<int> light = collector.zeroMassRow()) {
    // The offending row is selected before the message appears, so the user can see which element
    // is meant.
    if (context.selectRowBySortt) context.selectRowBySortt(*light);
    refuse(frame, QString::fromUtf8(kZeroMassMessage));
  }
  TsmData data = collector.finish();
  // Has to come before storeTsmWork, whose insert names one mass column per category.
  if (data.categories.size() > kMaxCategories)
    refuse(frame, QStringLiteral("Слишком много категорий конструкций: %1 (не более %2)")
                      .arg(data.categories.size())
                      .arg(kMaxCategories));
  storeTsmWork(own, data);
  // The grades are counted on the stored and re-read lines, so tsm_work has already been replaced
  // if the command stops here.
  if (!kindWithTooManyGrades(data).isEmpty()) refuse(frame, QString::fromUtf8(kTooManyGradesMessage));

  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), context.workDrawingName);
  Tspecparams params = frame.startParameters();
  params.thickLineWidth = 0;
  const int n = int(data.categories.size());
  // The third argument is the index of the last column: three fixed columns, n categories and the
  // total make n + 4 columns.
  if (draw.Start(QString::fromLatin1(kCodeTsm), tsmColumnWidths(n), n + 3, params) == 1) throw platform::ui::SilentAbort();
  drawTsm(draw, data, params.headerHeight,
          [&](const QString& kind) { return ProfileKindTitle(kind, [&](const QString& k) { return catalogueKindTitle(context.zs56, k); }); });
  draw.Finish(2);
}

}  // namespace tarsel::reports
