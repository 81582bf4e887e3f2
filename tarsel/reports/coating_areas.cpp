// Coating areas: the perimeter lookup, the sums per role and coating, and the grid's sums.
#include "tarsel/reports/coating_areas.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/model_roles.h"
#include "tarsel/reports/text_order.h"

#include <algorithm>
#include <cmath>

namespace tarsel::reports {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Recordset;

// Computes the area to be coated per role and coating and lays it out as a grid. runCoatingAreas
// drives it: forEachCoatingRow reads allm in order, CoatingCollector multiplies perimeter, length
// and quantities into whole mm², coatingResultList turns the sums into tab-separated text, and
// coatingGrid parses that text back to total it. Perimeters of profiles come from
// LateralSurfaceCatalogue, which remembers its answers. Row order matters, because a quantity
// carries over to the rows after it.
int LateralSurfaceCatalogue::LateralSurface(const QString& profileClass, const QString& hostProfileName) {
  const QString key = profileClass + QLatin1Char('\n') + hostProfileName;
  if (const auto it = known_.constFind(key); it != known_.constEnd()) return *it;
  const int perimeter = lookUp(profileClass, hostProfileName);
  // Negative codes are remembered too, so a profile that failed is not queried again.
  known_.insert(key, perimeter);
  return perimeter;
}

// Two steps: ProfileMasterTable gives the class's table and subtype, then the profile's row in
// that table gives the dimensions. When several rows match, the lowest rowid wins in both.
int LateralSurfaceCatalogue::lookUp(const QString& profileClass, const QString& hostProfileName) {
  if (!profiles_) return -1;
  QString tableName, subType;
  try {
    Recordset master(*profiles_, QStringLiteral("SELECT TableName, SubTypeName FROM ProfileMasterTable "
                                                "WHERE ulower(TypeNameText) = ulower(?) ORDER BY rowid"),
                     {profileClass});
    if (master.eof()) return -1;
    tableName = master.text(QStringLiteral("TableName"));
    subType = master.text(QStringLiteral("SubTypeName")).trimmed().toUpper();
  } catch (const DbError&) {
    return -1;
  }
  const QString table = profiles_->findTable(tableName);
  if (table.isEmpty()) return -2;
  const QStringList columns = profiles_->columnNames(table);
  try {
    Recordset rs(*profiles_,
                 QStringLiteral("SELECT * FROM %1 WHERE ulower(SectionName) = ulower(?) ORDER BY rowid")
                     .arg(platform::db::quoteIdentifier(table)),
                 {hostProfileName});
    if (rs.eof()) return -2;
    const auto number = [&](const char* column) { return rs.value(QString::fromLatin1(column)).toDouble(); };
    double perimeter = 0;
    // The subtype picks the formula. F with h 100 and b 10 gives 220, D or O with Parameter1 100
    // gives 314 after rounding, and Q with 80 and 40 gives 240. Other subtypes need a ready
    // surface column, where "U" wins over the longer name.
    if (subType == QLatin1String("F")) {
      perimeter = 2 * (number("h") + number("b"));
    } else if (subType == QLatin1String("D") || subType == QLatin1String("O")) {
      perimeter = number("Parameter1") * 3.14159;
    } else if (subType == QLatin1String("Q")) {
      perimeter = 2 * (number("Parameter1") + number("Parameter2"));
    } else {
      const auto has = [&](const QString& c) { return columns.contains(c, Qt::CaseInsensitive); };
      const QString column = has(QStringLiteral("U")) ? QStringLiteral("U")
                             : has(QStringLiteral("U (Lateral surface)")) ? QStringLiteral("U (Lateral surface)")
                                                                            : QString();
      if (column.isEmpty()) return -3;
      perimeter = rs.value(column).toDouble();  // the catalogue holds the perimeter in mm
    }
    return int(std::lround(perimeter));
  } catch (const DbError&) {
    return -4;
  }
}

void CoatingCollector::add(const CoatingRow& row) {
  QString profileClass = row.profclass;
  if (profileClass.contains(QStringLiteral("I26020"))) profileClass = QStringLiteral("I26020-83");
  // An empty qty keeps the last quantity read. This must come before the return for an empty
  // cover, or the rows that follow would lose their group's count.
  if (!row.qty.trimmed().isEmpty()) groupQuantity_ = common::vb::val(row.qty);
  const QString cover = row.cover.trimmed();
  if (cover.isEmpty()) return;
  // Listed before the perimeter is known, so a coating gets its column even if its rows all fail.
  if (!areas_.coatings.contains(cover)) areas_.coatings << cover;
  qint64 perimeter = 0, profiles = 1;
  if (row.width != 0) {
    // A row with a width needs no catalogue: width 200 and thickness 10 give 420, and profiles
    // stays 1.
    perimeter = 2 * (row.width + std::llround(row.thick));
  } else {
    profiles = std::max(1, row.compprofqty);
    // For two or more profiles the first character of the name is dropped before the lookup, so
    // "2L100" is looked up as "L100".
    const QString hostName = profiles >= 2 ? row.zsprofname.mid(1) : row.zsprofname;
    int p = lateralSurface_(profileClass, hostName);
    // A catalogue with one class per series of the standard knows the row's own class.
    if (p == -1 && profileClass != row.profclass) p = lateralSurface_(row.profclass, hostName);
    // A perimeter of 0 counts as a failure as well. The row adds an error and no area, and the
    // collection goes on.
    if (p <= 0) {
      areas_.errors << QStringLiteral("Не удалось посчитать площать покрытия для профиля ") + row.profclass +
                           QLatin1Char(' ') + row.profile;
      return;
    }
    perimeter = p;
  }
  // Perimeter 400, length 6000, quantity 3 and 2 profiles give 14 400 000 mm², that is 14.4 m².
  // The product is formed in double because the quantity may be fractional.
  const qint64 area = std::llround(double(perimeter) * double(row.length) * groupQuantity_ * double(profiles));
  auto it = roleIndex_.constFind(row.typ);
  if (it == roleIndex_.constEnd()) {
    // The size is taken before push_back, so it is the index of the role about to be added.
    it = roleIndex_.insert(row.typ, areas_.roles.size());
    areas_.roles.push_back({row.typ, {}});
  }
  areas_.roles[*it].areaMm2[cover] += area;
}

CoatingAreas CoatingCollector::finish() {
  std::stable_sort(areas_.coatings.begin(), areas_.coatings.end(), textLess);
  // The indexes point into the roles that are moved out on the next line.
  roleIndex_.clear();
  return std::move(areas_);
}

void forEachCoatingRow(Connection& own, const std::function<void(const CoatingRow&)>& visit) {
  platform::db::Reader r(own, QStringLiteral("SELECT qty, COVER, typ, PROFCLASS, PROFILE, ZSPROFNAME, LENGTH, WIDTH, "
                                             "THICK, compprofqty FROM allm ORDER BY sortt, rowid"));
  // One row object serves the whole pass. When cover is empty the fields from typ on still hold an
  // earlier row's values, so visit must not use them.
  CoatingRow row;
  while (r.next()) {
    row.qty = r.text(0);
    row.cover = r.text(1);
    if (!row.cover.isEmpty()) {  // a part without a coating only carries its group's count on
      row.typ = r.text(2);
      row.profclass = r.text(3);
      row.profile = r.text(4);
      row.zsprofname = r.text(5);
      row.length = r.integer(6);
      row.width = r.integer(7);
      row.thick = r.real(8);
      row.compprofqty = r.isNull(9) ? 1 : int(r.integer(9));
    }
    visit(row);
  }
}

namespace {

QString squareMetres(qint64 mm2) { return common::vb::formatFixed(double(mm2) / 1000000.0, 2); }

}  // namespace

QStringList coatingResultList(const CoatingAreas& areas, const std::function<QString(const QString&)>& runNameOfRole) {
  const QChar tab = QLatin1Char('\t');
  QStringList lines;
  lines << QString(tab) + areas.coatings.join(tab);
  for (const CoatingAreas::Role& role : areas.roles) {
    QString name = runNameOfRole ? runNameOfRole(role.key) : QString();
    // Only a null name means an unknown role and falls back to the key; an empty but non-null name
    // is kept.
    if (name.isNull()) name = role.key;
    if (name == QStringLiteral("Нет")) name = QStringLiteral("Тип не задан");
    for (const QString& coating : areas.coatings) {
      const auto it = role.areaMm2.find(coating);
      name += tab + (it == role.areaMm2.end() ? QStringLiteral("0") : squareMetres(it->second));
    }
    lines << name;
  }
  return lines;
}

CoatingGrid coatingGrid(const QStringList& resultList) {
  CoatingGrid grid;
  grid.resultList = resultList;
  if (resultList.isEmpty()) return grid;
  const QChar tab = QLatin1Char('\t');
  grid.coatings = resultList.first().split(tab).mid(1);
  grid.sums.assign(size_t(grid.coatings.size()), 0.0);
  for (qsizetype i = 1; i < resultList.size(); ++i) {
    QStringList cells = resultList[i].split(tab);
    while (cells.size() < grid.coatings.size() + 1) cells << QString();
    // Sums the rounded cells, so the totals agree with what is shown: two roles of 4400 mm² each
    // show as zero and add up to zero, though together they would round to 0.01 m². Cells beyond
    // the coatings are not summed.
    for (qsizetype c = 1; c < cells.size() && c <= grid.coatings.size(); ++c) grid.sums[size_t(c - 1)] += common::vb::val(cells[c]);
    grid.rows.push_back(std::move(cells));
  }
  for (double s : grid.sums) grid.total += s;
  return grid;
}

QString CoatingGrid::totalLine() const {
  QString line = QString::fromUtf8(kCoatingTotal);
  for (double s : sums) line += QLatin1Char('\t') + common::vb::formatFixed(s, 2);
  return line;
}

QString CoatingGrid::grandTotalLine() const {
  return QString::fromUtf8(kCoatingGrandTotal) + common::vb::formatFixed(total, 2);
}

QStringList CoatingGrid::fileLines() const { return QStringList(resultList) << totalLine() << grandTotalLine(); }

void runCoatingAreas(Connection& own, Tzs56* zs56, const std::function<bool(const QStringList&)>& confirmErrors,
                     const std::function<void(const CoatingGrid&)>& showAreas) {
  // Without zs56 the catalogue has no connection and answers -1, so rows without a width end up as
  // errors while rows with one are still calculated.
  LateralSurfaceCatalogue catalogue(zs56 ? zs56->sharedConnection(QString::fromLatin1(kSharedProf)) : nullptr);
  CoatingCollector collector([&](const QString& c, const QString& p) { return catalogue.LateralSurface(c, p); });
  forEachCoatingRow(own, [&](const CoatingRow& row) { collector.add(row); });
  const CoatingAreas areas = collector.finish();

  const QHash<QString, QString> runNames = roleRunNames(zs56);
  const QStringList result = coatingResultList(areas, [&](const QString& key) {
    const auto it = runNames.constFind(key);
    return it == runNames.constEnd() ? QString() : *it;
  });
  // A refusal ends the command with nothing shown; without a confirmErrors callback the result is
  // shown despite the errors.
  if (!areas.errors.isEmpty() && confirmErrors && !confirmErrors(areas.errors)) return;
  if (showAreas) showAreas(coatingGrid(result));
}

}  // namespace tarsel::reports
