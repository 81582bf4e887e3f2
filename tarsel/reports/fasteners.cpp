// The statement of erection fasteners: reading own table bolts, the aggregation lists and the
// lines of "_bolts1.txt".
#include "tarsel/reports/fasteners.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tarsel/model/record_strings.h"
#include "tarsel/reports/record_fields.h"
#include "tarsel/reports/text_order.h"

#include <algorithm>
#include <cmath>

namespace tarsel::reports {

namespace {

// The joined text serves as the aggregation key in FastenerCollector and as the draft output line
// in buildBolts1Lines, which splits it again by position. Fields are not escaped, so a field that
// held the separator would shift those behind it.
QString joinFields(const QStringList& fields) { return fields.join(kSep); }

}  // namespace

std::vector<BoltRow> readBoltRows(platform::db::Connection& own) {
  // COALESCE turns a NULL handler into text, so that an invalid result is left to mean a table
  // without rows.
  const QVariant first = own.scalar(QStringLiteral("SELECT COALESCE(handler, '') FROM bolts ORDER BY rowid LIMIT 1"));
  if (!first.isValid()) {
    own.execute(QStringLiteral("INSERT INTO bolts (handler) VALUES ('***')"));
    return {};
  }
  // Only the first row by rowid is tested, so the marker counts only when it is the oldest row.
  if (first.toString() == QLatin1String("***")) return {};
  std::vector<BoltRow> rows;
  platform::db::Reader r(own, QStringLiteral("SELECT paket, bb_xx, bb_yy, diam, komplekt, length, prochn, gost, note "
                                             "FROM bolts ORDER BY rowid"));
  while (r.next()) {
    BoltRow b;
    b.paket = r.real(0);
    b.bbxx = int(r.integer(1));
    b.bbyy = int(r.integer(2));
    b.diam = int(r.integer(3));
    b.komplekt = r.text(4);
    b.length = int(r.integer(5));
    b.prochn = r.text(6);
    // Cut before the text reaches any key: standards that agree in their first 40 characters count
    // as the same one.
    b.gost = r.text(7).left(40);
    b.note = r.text(8);
    rows.push_back(std::move(b));
  }
  return rows;
}

// The index maps a key to a position in lines. A repeated key adds only its count; the weights and
// other values stay those of the first line. Positions hold because lines are only appended until
// finish sorts them.
void FastenerCollector::addTo(std::vector<FastenerLine>& lines, QHash<QString, size_t>& index, FastenerLine line) {
  if (const auto it = index.constFind(line.key); it != index.constEnd()) {
    lines[*it].count += line.count;
    return;
  }
  // Must come before push_back: size() is still the position the line will take, and the key is
  // read before the line is moved away.
  index.insert(line.key, lines.size());
  lines.push_back(std::move(line));
}

void FastenerCollector::add(const TBoltsInfo& info) {
  FastenerLine bolt;
  bolt.name = info.boltFound ? info.boltDesignation : QStringLiteral("Неопр. болт М%1").arg(info.diameter);
  // Rounded to whole units before it enters the key, so packages of 23.6 and 24.4 both become 24
  // and can share a line.
  bolt.package = int(std::lround(info.packageThickness));
  bolt.length = info.length;
  bolt.diameter = info.diameter;
  bolt.standard = info.standard;
  bolt.strengthClass = info.strengthClass;
  bolt.note = info.note;
  bolt.unitWeight = info.boltUnitWeight;
  bolt.setWeight = info.setWeight;
  bolt.count = info.count;
  bolt.key = joinFields({bolt.name, QString::number(bolt.package), QString::number(bolt.length), bolt.standard,
                         bolt.strengthClass, bolt.note});
  addTo(lists_.bolts, boltIndex_, std::move(bolt));
  // Builds a nut or washer line without a key; the loops below add it, since nuts and washers are
  // told apart by different fields.
  const auto part = [&](const Tnutwasher& p, const QString& unknownName) {
    FastenerLine line;
    line.name = p.designation.isEmpty() ? unknownName : p.designation;
    line.standard = p.standard;
    line.material = p.material;
    line.diameter = info.diameter;
    line.unitWeight = p.unitWeight;
    line.count = info.count;
    return line;
  };
  // Each nut of the set is added with the full bolt count. Two identical nuts per set and 10 bolts
  // give 20, because the second pass merges into the first line.
  for (int i = 0; i < info.nutCount; ++i) {
    FastenerLine nut = part(info.nuts[size_t(i)], QStringLiteral("Неопр. гайка М%1").arg(info.diameter));
    nut.key = joinFields({nut.name, nut.standard, nut.material});
    addTo(lists_.nuts, nutIndex_, std::move(nut));
  }
  for (int i = 0; i < info.washerCount; ++i) {
    FastenerLine washer = part(info.washers[size_t(i)], QStringLiteral("Неопр. шайба %1").arg(info.diameter));
    // Material is left out of the key, unlike for nuts: washers that differ only in material merge
    // and keep the first one's material.
    washer.key = joinFields({washer.name, washer.standard});
    addTo(lists_.washers, washerIndex_, std::move(washer));
  }
}

// Ends the collector's work: sorting makes the stored positions invalid, so the indexes are
// cleared, and the lists are moved out to the caller.
FastenerLists FastenerCollector::finish() {
  for (auto* lines : {&lists_.bolts, &lists_.nuts, &lists_.washers})
    std::stable_sort(lines->begin(), lines->end(),
                     [](const FastenerLine& a, const FastenerLine& b) { return textLess(a.key, b.key); });
  boltIndex_.clear();
  nutIndex_.clear();
  washerIndex_.clear();
  return std::move(lists_);
}

FastenerLists CollectFasteners(const std::vector<BoltRow>& rows, BoltSetLookup& lookup) {
  FastenerCollector collector;
  // One record is reused for all rows. The loop sets only the fields that come from the table; the
  // count that add reads is not among them and has to come from the lookup.
  TBoltsInfo info;
  for (const BoltRow& row : rows) {
    info.packageThickness = row.paket;
    info.countX = row.bbxx;
    info.countY = row.bbyy;
    info.diameter = row.diam;
    info.setName = row.komplekt;
    info.length = row.length;
    info.strengthClass = row.prochn;
    info.standard = row.gost;
    info.note = row.note;
    lookup.GetBoltSetInfoFor(info, false);
    collector.add(info);
  }
  return collector.finish();
}

QString shortFastenerName(const QString& name) {
  QString n = name;
  n.replace(QStringLiteral(" - "), QStringLiteral("-"));
  if (const qsizetype gost = n.indexOf(QStringLiteral("ГОСТ")); gost >= 0) n = n.left(gost);
  n = n.trimmed();
  // Index 19 is the 20th character. With blanks at indexes 18 and 22, a 25-character name is cut
  // to 22 characters; with no blank from index 19 on it stays whole.
  if (n.size() > 20)
    if (const qsizetype blank = n.indexOf(QLatin1Char(' '), 19); blank >= 0) n = n.left(blank);
  return n;
}

QStringList buildBolts1Lines(const QStringList& boltsLines, BoltSetLookup& lookup, int decimals) {
  lookup.clearCache();
  struct Line {
    QString text;
    qint64 count = 0;
    double unitWeight = 0;
  };
  std::vector<Line> lists[3];
  QHash<QString, size_t> index[3];
  // Merges lines by their whole text. The unit weight is part of that text, so equal names with
  // different unit weights stay apart, unlike in FastenerCollector.
  const auto add = [&](int kind, const QString& text, qint64 count, double unitWeight) {
    if (const auto it = index[kind].constFind(text); it != index[kind].constEnd()) {
      lists[kind][*it].count += count;
      return;
    }
    index[kind].insert(text, lists[kind].size());
    lists[kind].push_back({text, count, unitWeight});
  };
  TBoltsInfo info;
  for (const QString& line : boltsLines) {
    if (line.trimmed().isEmpty()) continue;
    // The prefix puts one extra field in front, so field positions here are one higher than in the
    // bare line from which field 16 is read below.
    lookup.GetBoltSetInfo(QStringLiteral("x==") + line, {}, info);
    const QString boltName = shortFastenerName(info.boltFound ? info.boltDesignation
                                                              : QStringLiteral("Неопр. болт М%1").arg(info.diameter));
    add(0,
        joinFields({boltName, QString::number(std::lround(info.packageThickness)), QString::number(info.length),
                    common::vb::floatToStr(info.boltUnitWeight), info.standard, info.strengthClass, GetFieldOr(line, kSep, {}, 16)}),
        info.count, info.boltUnitWeight);
    for (int i = 0; i < info.nutCount; ++i) {
      const Tnutwasher& n = info.nuts[size_t(i)];
      // Empty package, length and class fields keep the weight and standard in the same positions
      // as in a bolt line.
      add(1, joinFields({shortFastenerName(n.designation), {}, {}, common::vb::floatToStr(n.unitWeight), n.standard, {}}), info.count,
          n.unitWeight);
    }
    for (int i = 0; i < info.washerCount; ++i) {
      const Tnutwasher& w = info.washers[size_t(i)];
      // The name is built from the bolt diameter, not from the washer's designation, so washers of
      // equal diameter, unit weight and standard merge.
      add(2,
          joinFields({QStringLiteral("Шайба %1").arg(info.diameter), {}, {}, common::vb::floatToStr(w.unitWeight), w.standard, {}}),
          info.count, w.unitWeight);
    }
  }
  QStringList out;
  for (auto& list : lists) {
    std::stable_sort(list.begin(), list.end(), [](const Line& a, const Line& b) { return textLess(a.text, b.text); });
    for (const Line& l : list) {
      QStringList f = l.text.split(kSep);
      // The count goes in at position 3 and pushes the unit weight to position 4, where the total
      // replaces it: 10 pieces at 0.15 leave 10 and 1.5 there.
      f.insert(3, QString::number(l.count));
      f[4] = common::vb::formatFixed(double(l.count) * l.unitWeight, decimals);
      out << f.join(kSep);
    }
  }
  return out;
}

QString lispString(const QString& text) {
  QString escaped = text;
  // Backslashes go first; otherwise those added in front of quotes would be doubled as well.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString readIni2Command(double headerHeight, double contentHeight, const QString& font, const QString& flat) {
  // The arg call with several texts replaces all markers in one pass, so a "%1" inside a font name
  // is not filled in again.
  return QStringLiteral("(ReadIni2 (list %1 %2 %3 %4))")
      .arg(common::vb::floatToStr(headerHeight), common::vb::floatToStr(contentHeight), lispString(font),
           lispString(flat));
}

}  // namespace tarsel::reports
