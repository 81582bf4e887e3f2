// The technical specification of metal: reading the model, the categories and the sums.
#include "tarsel/reports/tsm_report.h"

#include "common/vb.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/transaction.h"
#include "tarsel/reports/profile_designation.h"

#include <QSet>

#include <map>
#include <numeric>
#include <tuple>

namespace tarsel::reports {

using platform::db::Connection;
using platform::db::Recordset;

// Reduces the rows of allm to the lines of the metal specification. readCategoryTable fills two
// lookups, key to role and folded role to category, where the first entry for a key or role wins.
// forEachTsmSourceRow streams the model with roles resolved, and TsmCollector sums masses by kind,
// grade and designation; rows must arrive in grid order, because a main part sets the count for
// the rows after it. finish() arranges the category columns, and storeTsmWork passes the result
// through tsm_work to get its final line order.
void CategoryTable::add(const QString& key, const QString& category, const QString& role) {
  if (!key.isEmpty() && !roleByKey_.contains(key)) roleByKey_.insert(key, role);
  const QString folded = platform::db::foldCase(role);
  if (!role.isEmpty() && !categoryByRole_.contains(folded)) categoryByRole_.insert(folded, category);
}

QString CategoryTable::roleOfKey(const QString& key) const { return roleByKey_.value(key); }

QString CategoryTable::categoryOfRole(const QString& role) const {
  return role.isEmpty() ? QString() : categoryByRole_.value(platform::db::foldCase(role));
}

CategoryTable readCategoryTable(Connection& own) {
  CategoryTable table;
  // Reading by rowid makes the choice between duplicate keys or roles repeatable, since add()
  // keeps the first.
  Recordset rs(own, QStringLiteral("SELECT KEYY, CATEG, ROLE FROM categs ORDER BY rowid"));
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    table.add(rs.text(QStringLiteral("KEYY")), rs.text(QStringLiteral("CATEG")), rs.text(QStringLiteral("ROLE")));
  return table;
}

void forEachTsmSourceRow(Connection& own, const CategoryTable& categories,
                         const std::function<void(const TsmSourceRow&)>& visit) {
  // Streamed: a model has hundreds of thousands of rows, and none is kept.
  platform::db::Reader rows(own, QStringLiteral("SELECT sortt, ismp, typ, qty, PROFCLASS, BE_PL, PROFILE, MATER, WEIGHT "
                                                "FROM allm ORDER BY sortt, rowid"));
  QHash<QString, QString> roles;  // typ → role, looked up once per key
  // One row object is refilled for every visit, so a visitor must copy what it wants to keep, as
  // readTsmSource does.
  TsmSourceRow r;
  while (rows.next()) {
    r.sortt = int(rows.integer(0));
    r.mainPart = rows.utf8(1).trimmed() == "1";
    const QString key = rows.text(2);
    auto role = roles.constFind(key);
    if (role == roles.constEnd()) role = roles.insert(key, categories.roleOfKey(key));
    r.role = *role;
    r.qty = rows.text(3);
    r.profclass = rows.text(4);
    r.bePl = rows.text(5);
    r.profile = rows.text(6);
    r.mater = rows.text(7);
    r.weight = rows.real(8);
    visit(r);
  }
}

std::vector<TsmSourceRow> readTsmSource(Connection& own, const CategoryTable& categories) {
  std::vector<TsmSourceRow> rows;
  forEachTsmSourceRow(own, categories, [&](const TsmSourceRow& r) { rows.push_back(r); });
  return rows;
}

std::optional<int> zeroMassRow(const std::vector<TsmSourceRow>& rows) {
  for (const TsmSourceRow& r : rows)
    if (r.weight < 0.001) return r.sortt;
  return std::nullopt;
}

QStringList tsmCategories(const std::vector<TsmSourceRow>& rows, const CategoryTable& categories, bool useMainPartRole) {
  // A full collection is run so that the categories come out exactly as the columns of collectTsm.
  return collectTsm(rows, categories, useMainPartRole).categories;
}

QStringList splitCategoryTitle(const QString& title) {
  const QString t = title.trimmed();
  // A backslash in the title sets the line breaks by hand, and the width limit is then not
  // applied.
  if (t.contains(QLatin1Char('\\'))) return t.split(QLatin1Char('\\'));
  constexpr int kWidth = 15;
  QStringList lines;
  QString rest = t;
  // Breaks at the last separator within the first 15 characters. "Балки перекрытия основные" gives
  // "Балки", then "перекрытия", then "основные". A hyphen, dot or comma stays at the end of its
  // line, while a space is trimmed.
  while (rest.size() > kWidth) {
    qsizetype cut = -1;
    for (qsizetype i = kWidth - 1; i >= 0; --i) {
      const QChar c = rest[i];
      if (c == QLatin1Char('-') || c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
        cut = i;
        break;
      }
    }
    // A piece with no separator in its first 15 characters is left whole, longer than the width.
    if (cut < 0) break;
    lines << rest.left(cut + 1).trimmed();
    rest = rest.mid(cut + 1);
  }
  // The remainder is appended even when empty, so an empty title still gives one line.
  lines << rest.trimmed();
  return lines;
}

double TsmLine::total() const { return std::accumulate(masses.begin(), masses.end(), 0.0); }

struct TsmCollector::State {
  State(const CategoryTable& c, bool useMainPart) : categories(c), useMainPartRole(useMainPart) {}

  // The category column of a role; categories in order of first appearance, "Прочее" among them
  // until finish() puts it last.
  int columnOf(const QString& role) {
    // Each role is resolved once; later rows find their column in the cache.
    if (auto it = columnOfRole.constFind(role); it != columnOfRole.constEnd()) return *it;
    QString category = categories.categoryOfRole(role);
    if (category.isEmpty()) category = QString::fromUtf8(kOtherCategory);
    // Roles with the same category text share one column.
    qsizetype column = seen.indexOf(category);
    if (column < 0) {
      seen << category;
      column = seen.size() - 1;
    }
    columnOfRole.insert(role, int(column));
    return int(column);
  }

  // Held by reference, so the category table must outlive the collector.
  const CategoryTable& categories;
  bool useMainPartRole;
  // Role and count of the latest main part; they carry over to the rows that follow until the next
  // main part.
  QString mainRole;
  double mainCount = 0;
  std::optional<int> firstLight;
  QStringList seen;
  QHash<QString, int> columnOfRole;
  // The tuple key keeps the lines ordered by kind, grade and designation. A vector may be shorter
  // than the number of categories until finish() pads it.
  std::map<std::tuple<QString, QString, QString>, std::vector<double>> sums;
};

TsmCollector::TsmCollector(const CategoryTable& categories, bool useMainPartRole)
    : s_(std::make_unique<State>(categories, useMainPartRole)) {}
TsmCollector::~TsmCollector() = default;

void TsmCollector::add(const TsmSourceRow& r) {
  State& s = *s_;
  // The check comes before any filtering, so a light row is reported even if it would not be
  // summed.
  if (!s.firstLight && r.weight < 0.001) s.firstLight = r.sortt;
  // This must precede the sum below, so that a main part is multiplied by its own count. Rows
  // before the first main part have a count of 0 and add no mass.
  if (r.mainPart) {
    s.mainRole = r.role;
    s.mainCount = common::vb::val(r.qty);
  }
  // The column is claimed before the filter below, so a category whose rows are all skipped still
  // appears, with zero masses.
  const int column = s.columnOf(s.useMainPartRole ? s.mainRole : r.role);  // counted or not
  const bool stair = r.bePl == QLatin1String("stair");
  // Rows marked spec are left out, as are rows without a profile class unless they are stairs.
  if (r.bePl == QLatin1String("spec") || (r.profclass.isEmpty() && !stair)) return;
  QString kind = stair ? QString::fromUtf8(kOtherCategory) : r.profclass;
  // The prefix keeps gratings apart from other rows of the same profile class, and it is also
  // passed to the designation formatter.
  if (r.bePl == QLatin1String("grat")) kind.prepend(QStringLiteral("gr#"));
  std::vector<double>& masses = s.sums[{kind, r.mater, FormatProfileDesignation(1, r.profile, kind)}];
  if (masses.size() <= size_t(column)) masses.resize(size_t(column) + 1, 0.0);
  // With a main part of qty 4, a row weighing 12.5 adds 50.
  masses[size_t(column)] += r.weight * s.mainCount;
}

std::optional<int> TsmCollector::zeroMassRow() const { return s_->firstLight; }

TsmData TsmCollector::finish() {
  State& s = *s_;
  TsmData data;
  // Maps output columns to collected ones. If "Прочее" was seen second of three, the order is 0,
  // 2, 1, and masses 10, 5, 7 become 10, 7, 5.
  std::vector<int> order;
  const qsizetype other = s.seen.indexOf(QString::fromUtf8(kOtherCategory));
  for (int i = 0; i < s.seen.size(); ++i)
    if (i != other) order.push_back(i);
  if (other >= 0) order.push_back(int(other));
  for (int i : order) data.categories << s.seen[i];
  for (auto& [key, masses] : s.sums) {
    // Vectors grew only as far as the columns they used, so the missing ones are filled with zeros
    // before reordering.
    masses.resize(size_t(s.seen.size()), 0.0);
    std::vector<double> ordered;
    ordered.reserve(order.size());
    for (int i : order) ordered.push_back(masses[size_t(i)]);
    data.lines.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::move(ordered)});
  }
  return data;
}

TsmData collectTsm(const std::vector<TsmSourceRow>& rows, const CategoryTable& categories, bool useMainPartRole) {
  TsmCollector collector(categories, useMainPartRole);
  for (const TsmSourceRow& r : rows) collector.add(r);
  return collector.finish();
}

void storeTsmWork(Connection& own, TsmData& data) {
  // The category count must not exceed kMaxCategories, since tsm_work has columns M1 to M20; the
  // command checks this before calling.
  const int n = int(data.categories.size());
  QString columns = QStringLiteral("VID, MARKA, OBOZN"), marks = QStringLiteral("?, ?, ?");
  for (int c = 1; c <= n; ++c) {
    columns += QStringLiteral(", M%1").arg(c);
    marks += QStringLiteral(", ?");
  }
  // Emptying and refilling happen in one transaction, so a failed insert does not commit a
  // half-filled table.
  platform::db::Transaction transaction(own);
  own.execute(QStringLiteral("DELETE FROM tsm_work"));
  platform::db::PreparedStatement insert(own, QStringLiteral("INSERT INTO tsm_work (%1) VALUES (%2)").arg(columns, marks));
  for (const TsmLine& line : data.lines) {
    QVariantList values{line.kind, line.grade, line.designation};
    // The placeholders number 3 + n, so each line must carry exactly n masses, which finish()
    // ensures.
    for (double m : line.masses) values << m;
    insert.execute(values);
  }
  transaction.commit();
  Recordset rs(own, QStringLiteral("SELECT * FROM tsm_work"));
  rs.sort(QStringLiteral("VID, MARKA, OBOZN"));
  // The lines are replaced by those read back, so from here on their order is that of the
  // recordset's sort.
  data.lines.clear();
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    TsmLine line{rs.text(QStringLiteral("VID")), rs.text(QStringLiteral("MARKA")), rs.text(QStringLiteral("OBOZN")), {}};
    for (int c = 1; c <= n; ++c) line.masses.push_back(rs.value(QStringLiteral("M%1").arg(c)).toDouble());
    data.lines.push_back(std::move(line));
  }
}

QString kindWithTooManyGrades(const TsmData& data) {
  QString kind;
  QSet<QString> grades;
  for (const TsmLine& line : data.lines) {
    // Grades are counted within a run of equal kinds, so the lines must be grouped by kind.
    if (line.kind != kind) {
      kind = line.kind;
      grades.clear();
    }
    grades.insert(line.grade);
    // Twenty grades pass and the twenty-first returns the kind. An empty result can mean "none"
    // because the collector makes no line with an empty kind.
    if (grades.size() > kMaxGradesPerKind) return kind;
  }
  return {};
}

}  // namespace tarsel::reports
