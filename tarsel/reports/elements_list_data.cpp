// The elements list: reading allm, the list's lines per mark group, and the page plan.
#include "tarsel/reports/elements_list.h"

#include "platform/db/reader.h"
#include "tarsel/reports/mark_labels.h"
#include "tarsel/reports/profile_designation.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/text_order.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tarsel::reports {
namespace {

// A "*" counts as a force here although forceText later writes it as empty, so such a part gets a
// row with blank force cells.
bool carriesForces(const ElementsListRow& r) {
  return !r.usilm.trimmed().isEmpty() || !r.usiln.trimmed().isEmpty() || !r.usilq.trimmed().isEmpty();
}

// These words stand in the M field in place of a number. isGroupWordCell in the drawing code must
// know the same words, or the row is ruled and filled like one with numbers.
bool isGroupWord(const QString& m) {
  const QString upper = m.toUpper();
  return upper == QStringLiteral("КОНСТРУКТИВНО") || upper == QStringLiteral("ПО ГИБКОСТИ");
}

// The force-carrying rows of one assembly. The mark, sketch and word are each the first non-blank
// value met in those rows. Fields 0 to 2 and 11 are added only when the lines are written.
struct Group {
  int number = 0;
  bool taken = true;  // the whole model, or a mark of the drawing
  QString mark, sketch, word;
  std::vector<QStringList> lines;  // fields 3 to 10
};

}  // namespace

const QStringList& sketchKeys() {
  static const QStringList keys{"Shveller", "SvDvutavr", "Dvutavr", "NRPugolok1", "RPugolok1", "Pipe",
                                "Flat",     "Square",    "Rect",    "Zzz",        "Cc",        "C_c",
                                "Tavr",     "Shvellerz", "Slogn",   "Dvugolok2",  "NRPugolok", "RPugolok"};
  return keys;
}

std::vector<ElementsListRow> readElementsListRows(platform::db::Connection& own) {
  // The order matters: BuildElementsList opens a new group whenever mprefix_mpn changes, so the
  // rows of an assembly must come together.
  platform::db::Reader r(own, QStringLiteral("SELECT mprefix_mpn, KMNAME, USILM, USILN, USILQ, PROFILE, PROFCLASS, NOTE, "
                                             "GRKONSTR, MATER, ESKIZ, mp, SPN FROM allm ORDER BY mprefix_mpn, sortt, rowid"));
  std::vector<ElementsListRow> rows;
  while (r.next()) {
    ElementsListRow row;
    // The targets stand in the order of the SELECT's columns; a column added or moved there must
    // be changed here and in the loop's count as well.
    QString* fields[] = {&row.mprefixMpn, &row.kmname, &row.usilm,  &row.usiln, &row.usilq, &row.profile, &row.profclass,
                         &row.note,       &row.grkonstr, &row.mater, &row.eskiz, &row.mp,    &row.spn};
    for (int i = 0; i < 13; ++i) *fields[i] = r.text(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

int CheckNumbering(const std::vector<ElementsListRow>& rows) {
  for (const ElementsListRow& r : rows)
    if (r.mp.trimmed().isEmpty() || r.spn.trimmed().isEmpty()) return 1;
  return 0;
}

// "%%p" is AutoCAD's control code for the plus-minus sign. A single "+" or "-" is too short for
// the test and stays as it is. The text must come in trimmed, as "*" is compared whole and the
// signs are looked for at the very start.
QString forceText(const QString& force) {
  if (force == QLatin1String("*")) return {};
  if (force.size() > 1 && ((force[0] == QLatin1Char('+') && force[1] == QLatin1Char('-')) ||
                           (force[0] == QLatin1Char('-') && force[1] == QLatin1Char('+'))))
    return QStringLiteral("%%p") + force.mid(2);
  return force;
}

// Works in steps: find the assemblies wanted, gather the rows into groups, number the groups
// taken, order them, then write their lines and drop repeated marks.
QStringList BuildElementsList(const std::vector<ElementsListRow>& rows, const std::optional<QStringList>& marks,
                              bool sortByMark, ElementsListOmissions* omitted) {
  ElementsListOmissions counts;
  QSet<QString> taken;  // assemblies of the drawing's marks
  // One row with a matching КМ name takes its whole assembly, so parts of it without a name are
  // listed too.
  if (marks)
    for (const ElementsListRow& r : rows)
      if (FindInList(*marks, r.kmname.trimmed()) >= 0) taken.insert(r.mprefixMpn.trimmed());
  counts.matchedAssemblies = int(taken.size());

  std::vector<Group> walked;
  QString assembly;
  bool inGroup = false;
  for (const ElementsListRow& r : rows) {
    const QString mpn = r.mprefixMpn.trimmed();
    if (mpn.isEmpty()) continue;
    if (mpn != assembly) {
      assembly = mpn;
      inGroup = false;
    }
    // A part without forces is left out but does not end the group; later parts of the same
    // assembly still join it.
    if (!carriesForces(r)) continue;
    if (!inGroup) {
      walked.push_back({});
      walked.back().taken = !marks || taken.contains(mpn);
      inGroup = true;
    }
    Group& g = walked.back();
    if (g.mark.isEmpty()) g.mark = r.kmname.trimmed();
    if (g.sketch.isEmpty()) g.sketch = r.eskiz.trimmed();
    if (g.word.isEmpty() && isGroupWord(r.usilm.trimmed())) g.word = r.usilm.trimmed();
    // Rows are numbered from 1 inside their group, counting only the parts listed. The eight texts
    // become fields 3 to 10, and DrawElementsList's rows read them by these positions.
    g.lines.push_back({QString::number(g.lines.size() + 1), FormatProfileDesignation(4, r.profile, r.profclass),
                       forceText(r.usilm.trimmed()), forceText(r.usiln.trimmed()), forceText(r.usilq.trimmed()), r.grkonstr,
                       r.mater, cutNote(r.note, 11)});
  }
  // Groups are numbered among the ones taken; a mark of the model without a КМ name is never
  // one of the drawing's.
  std::vector<Group> groups;
  for (Group& g : walked) {
    if (g.taken) {
      g.number = int(groups.size()) + 1;
      groups.push_back(std::move(g));
    } else if (g.mark.isEmpty()) {
      ++counts.unnamedLeftOut;
    }
  }

  // The pointers go into groups, so that vector must not grow from here on.
  std::vector<const Group*> order;
  for (const Group& g : groups) order.push_back(&g);
  if (sortByMark) {
    const QCollator collator = textCollator();
    // Groups with the same mark fall back to their numbers, compared as text by the same collator.
    // This decides which of them stands first and is therefore the one kept below.
    std::stable_sort(order.begin(), order.end(), [&](const Group* a, const Group* b) {
      if (const int c = collator.compare(a->mark, b->mark)) return c < 0;
      return collator.compare(QString::number(a->number), QString::number(b->number)) < 0;
    });
  }
  const QString sep = QString::fromLatin1(kElementsFieldSeparator);
  QStringList lines;
  for (size_t i = 0; i < order.size(); ++i) {
    const Group& g = *order[i];
    // Only the neighbour is compared, so without sorting the marks A, A, B, A give A, B, A. The
    // neighbour may itself have been skipped, which is why a run of three still leaves just its
    // first.
    if (i > 0 && order[i - 1]->mark == g.mark) {  // one group per mark name
      if (g.mark.isEmpty()) ++counts.unnamedLeftOut;
      continue;
    }
    // Sketch names come from the model: only the known blocks are drawn.
    const QString sketch = sketchKeys().contains(g.sketch) ? g.sketch : QString();
    for (size_t k = 0; k < g.lines.size(); ++k) {
      const bool first = k == 0;
      // Field 0, the number of lines, is filled only on a group's first line. Both the page plan
      // and the drawing take a non-empty field 0 as the start of a group: a group B1 of two lines
      // begins "2===B1===", its second line begins with empty fields.
      QStringList fields{first ? QString::number(g.lines.size()) : QString(), first ? g.mark : QString(), first ? sketch : QString()};
      fields << g.lines[k] << (first ? g.word : QString());
      lines << fields.join(sep);
    }
  }
  if (omitted) *omitted = counts;
  return lines;
}

// The drawing's empty list is handled first, because its cause differs: either labels matched
// assemblies that carry no forces, or no label matched at all. The whole model's empty list comes
// next, and left-out marks are reported alone only when there are lines.
QString elementsListNotice(const QStringList& lines, const ElementsListOmissions& omitted, const std::optional<QStringList>& marks) {
  const QString nameThem = QStringLiteral("назовите марки КМ командой \"Автомаркировка...\" и повторите команду.");
  if (marks && lines.isEmpty()) {
    QString text;
    if (omitted.matchedAssemblies > 0) {
      text = QStringLiteral("Ни одна деталь марок КМ, найденных на чертеже, не несёт усилий M, N, Q: "
                            "ведомость элементов по чертежу не построена.");
    } else {
      constexpr int kLabelsShown = 10;
      // Keeps the message short: of 12 labels the first ten are shown, followed by an ellipsis.
      QString labels = marks->mid(0, kLabelsShown).join(QStringLiteral(", "));
      if (marks->size() > kLabelsShown) labels += QStringLiteral(", …");
      text = QStringLiteral("Ни одно название марки КМ в модели не совпадает с метками чертежа (%1): "
                            "ведомость элементов по чертежу не построена.")
                 .arg(labels);
    }
    if (omitted.unnamedLeftOut > 0)
      text += QStringLiteral("\nМарок с усилиями без названия КМ: %1; %2").arg(omitted.unnamedLeftOut).arg(nameThem);
    return text;
  }
  if (lines.isEmpty())
    return QStringLiteral("Ни одна деталь модели не несёт усилий M, N, Q: ведомость элементов будет без строк.\n"
                          "Задайте усилия в таблице или назовите марки КМ командой \"Автомаркировка...\": "
                          "детали марок КМ без усилий попадают в ведомость.");
  if (omitted.unnamedLeftOut > 0)
    return QStringLiteral("Марок без названия КМ, не вошедших в ведомость элементов: %1.\n"
                          "Ведомость различает марки по названию КМ; %2")
        .arg(omitted.unnamedLeftOut)
        .arg(nameThem);
  return {};
}

// With a frame top of 100, a row step of 10 and groups of 2 and 4 lines, the rows begin at 60 and
// the groups end at 40 and 0. The 40 units must match what firstPageHeading moves down.
ElementsPagePlan::ElementsPagePlan(const QStringList& lines, double frameTop, int rowStep) : lineCount_(int(lines.size())) {
  top_ = std::round(frameTop);
  double y = top_ - 40;
  reference_ = std::round(y);
  const QString sep = QString::fromLatin1(kElementsFieldSeparator);
  for (int i = 0; i < lines.size(); ++i) {
    if (!lines[i].section(sep, 0, 0).isEmpty()) {
      if (!groupFirstLine_.empty()) groupBottom_.push_back(std::round(y));
      groupFirstLine_.push_back(i);
    }
    y -= rowStep;
  }
  // The loop closes a group only when the next one starts, so the last is closed here and both
  // vectors get the same length.
  if (!groupFirstLine_.empty()) groupBottom_.push_back(std::round(y));
  bottom_ = std::round(y);
}

// Moves the one-piece positions onto the page by shift. With group bottoms at 40 and 0 and rows
// from 60, the second group would end below 5, so the page ends before it. If the next page's rows
// begin at 80, shift is 80 - 40 = 40 and that group ends at 40.
int ElementsPagePlan::pageEnd(int start, double rowsTop) {
  const double shift = std::round(rowsTop - reference_);
  auto g = std::lower_bound(groupFirstLine_.begin(), groupFirstLine_.end(), start);
  for (; g != groupFirstLine_.end(); ++g) {
    const double bottom = groupBottom_[size_t(g - groupFirstLine_.begin())];
    // The test *g > start lets the first group through even when it is taller than the page;
    // otherwise the same line would be returned again and the drawing loop would not end.
    if (*g > start && bottom + shift < kElementsPageBottom) return *g;
    reference_ = bottom;
  }
  return lineCount_;
}

const std::vector<double>& elementsListWidths() {
  // The widths add up to 185, which is kElementsPageWidth; change one and the other must follow,
  // or the pages no longer stand edge to edge.
  static const std::vector<double> widths{15, 35, 10, 25, 15, 15, 15, 10, 20, 25};
  return widths;
}

}  // namespace tarsel::reports
