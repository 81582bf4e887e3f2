// The specification of shipping elements: reading allm and all_1, and the builder that turns
// the picked marks into the specification's lines.
#include "tarsel/reports/shipping_spec.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tarsel/reports/profile_designation.h"
#include "tarsel/reports/record_fields.h"
#include "tarsel/reports/text_order.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tarsel::reports {
namespace {

using common::vb::formatFixed;

constexpr int kPositionWidth = 15;
const QString kUndefinedPosition = QStringLiteral("не определено");

// One line of a mark: a part, counted over its pieces. The text sort of the fixed-width keys
// of old (mark and quantity in 20 characters, main flag, 999999 - length, position in 15)
// becomes a sort on the mark and on the rest, with the mark kept whole: two marks never merge
// because their names share a beginning.
struct PieceKey {
  QString mark;      // mark name, "&^&", quantity
  QString mainFlag;  // "00" main part, "10" other parts
  QString length;    // 999999 - length, 6 digits
  QString position;  // mprefix_spn, "0"-filled to 15
  int row = 0;       // the allm row of the first piece
  int count = 0;     // pieces with this key

  QString tail(bool byPosition) const { return byPosition ? position + mainFlag + length : mainFlag + length + position; }
};

// Sorts the keys as the user's collation orders texts, ignoring case; the exact text breaks
// ties, so the order never depends on the input's order. Collation keys are made once per key.
void sortKeys(std::vector<PieceKey>& keys, bool byPosition) {
  const QCollator collator = textCollator();
  struct Sortable {
    QCollatorSortKey mark, tail;
    size_t index;
  };
  std::vector<Sortable> order;
  order.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    order.push_back({collator.sortKey(keys[i].mark), collator.sortKey(keys[i].tail(byPosition)), i});
  std::sort(order.begin(), order.end(), [&](const Sortable& a, const Sortable& b) {
    if (const int c = a.mark.compare(b.mark)) return c < 0;
    if (const int c = keys[a.index].mark.compare(keys[b.index].mark)) return c < 0;
    if (const int c = a.tail.compare(b.tail)) return c < 0;
    return keys[a.index].tail(byPosition) < keys[b.index].tail(byPosition);
  });
  std::vector<PieceKey> sorted;
  sorted.reserve(keys.size());
  for (const Sortable& s : order) sorted.push_back(std::move(keys[s.index]));
  keys = std::move(sorted);
}

QString zeroFilled(const QString& text, int width) {
  return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

QString withoutLeadingZeros(QString text) {
  qsizetype n = 0;
  while (n < text.size() && text[n] == QLatin1Char('0')) ++n;
  return text.mid(n);
}

// A leg text read as a number ("6", "6.5").
double legValue(const QString& leg) { return common::vb::val(leg); }

struct MarkWelds {
  QString name, quantity;
  std::map<QString, double> metresByLeg;
};

// The builder's state between the passes.
class Builder {
 public:
  Builder(const std::vector<ShippingPartRow>& rows, const std::vector<ShippingWeldRow>& welds, const ShippingSpecSettings& s)
      : rows_(rows), s_(s) {
    for (int i = 0; i < int(rows.size()); ++i) {
      if (!firstRowOfMark_.contains(rows[i].mname)) firstRowOfMark_.insert(rows[i].mname, i);
    }
    for (const ShippingWeldRow& w : welds) weldsByMain_[w.mph].push_back(&w);
  }

  ShippingSpecResult run(const QStringList& marks) {
    for (const QString& mark : marks)
      if (const int code = collectMark(mark)) return failure(code, mark);
    if (legs_.size() > size_t(kMaxWeldLegs)) return failure(kSoeTooManyLegs);
    sortKeys(keys_, s_.sortByPosition);
    writePartLines();
    writeWeldLines();
    ShippingSpecResult result;
    result.lines = std::move(lines_);
    return result;
  }

 private:
  static ShippingSpecResult failure(int code, const QString& mark = {}) {
    ShippingSpecResult r;
    r.code = code;
    r.message = shippingSpecMessage(code, mark);
    return r;
  }

  // First pass for one mark: a key per piece, and the mark's weld lengths per leg.
  int collectMark(const QString& name) {
    const int first = firstRowOfMark_.value(name, -1);
    if (first < 0 || rows_[size_t(first)].qty == QLatin1String("0")) return kSoeMarkNotFound;
    const ShippingPartRow& head = rows_[size_t(first)];
    const QString markField = name + QString::fromLatin1(kMarkQuantitySeparator) + head.qty;
    if (markIndex_.contains(markField)) return kSoeOk;  // picked twice: listed once
    MarkWelds mark{name, head.qty, {}};
    for (size_t i = size_t(first); i < rows_.size() && rows_[i].mprefixMpn == head.mprefixMpn; ++i) {
      const ShippingPartRow& r = rows_[i];
      const bool plate = r.bePl == QLatin1String("plate");
      const bool profile = r.bePl == QLatin1String("beam") || r.bePl == QLatin1String("spec") || r.bePl == QLatin1String("grat");
      if (!plate && !profile) continue;
      if (plate && r.mprefixSpn == kUndefinedPosition) return kSoeRenumber;
      if (profile && r.mprefixSpn.size() > kPositionWidth) return kSoePositionTooLong;
      const int pieces = r.mainPart ? 1 : (r.qty.isEmpty() ? 1 : int(common::vb::val(r.qty)));
      if (pieces <= 0) continue;
      PieceKey key{markField, r.mainPart ? QStringLiteral("00") : QStringLiteral("10"),
                   zeroFilled(QString::number(999999 - qint64(r.length)), 6), zeroFilled(r.mprefixSpn, kPositionWidth), int(i), 0};
      const QString exact = key.mark + QChar(0x1f) + key.tail(false);
      auto slot = keyIndex_.constFind(exact);
      if (slot == keyIndex_.constEnd()) {
        slot = keyIndex_.insert(exact, keys_.size());
        keys_.push_back(std::move(key));
      }
      keys_[*slot].count += pieces;
    }
    for (const ShippingWeldRow* w : weldsByMain_.value(head.handler)) {
      mark.metresByLeg[w->leg] += w->length / 1000.0 * (w->doubled ? 2 : 1);
      legs_.insert(w->leg);
    }
    markIndex_.insert(markField, marks_.size());
    marks_.push_back(std::move(mark));
    return kSoeOk;
  }

  QString grade(const QString& key) const {
    for (int i = 0; i < s_.materialKeys.size(); ++i)
      if (s_.materialKeys[i].compare(key, Qt::CaseInsensitive) == 0) return s_.materialNames.value(i, key);
    return key;
  }

  // The empty field, the section and the length of a part line, from its allm row.
  QString sectionFields(const ShippingPartRow& r) const {
    if (r.bePl != QLatin1String("plate"))
      return kSep + kSep + FormatProfileDesignation(3, r.profile, r.profclass) + kSep + r.lengthText;
    const QString length = kSep + QString::number(std::lround(r.length));
    if (r.profclass == QLatin1String("_3626") || r.profclass == QLatin1String("_8568"))
      return kSep + kSep + s_.platePrefix + r.profile.mid(1) + length;
    return kSep + kSep + s_.platePrefix + QString::number(std::lround(r.width)) + QLatin1Char('x') + r.thickText + length;
  }

  // Second and third passes: equal neighbours merged into one counted line per part.
  void writePartLines() {
    double markMass = 0;
    const auto closeMark = [&](const QString& markField) {
      const MarkWelds& m = marks_[markIndex_.value(markField)];
      const double factor = s_.weldPercent / 100;
      QString summary = QString::fromLatin1(kMarkSummarySeparator) + markField + kSep + formatFixed(markMass, s_.prec9);
      if (!m.metresByLeg.empty() && s_.addWelds)
        summary += kSep + common::vb::floatToStr(s_.weldPercent) + kSep + formatFixed(markMass * (1 + factor), s_.prec9) + kSep +
                   formatFixed(markMass * factor, s_.prec1);
      else
        summary += kSep + QStringLiteral("0") + kSep + formatFixed(markMass, s_.prec9) + kSep + QStringLiteral("0");
      lines_.back() += summary;
      markMass = 0;
    };
    for (size_t i = 0; i < keys_.size(); ++i) {
      const PieceKey& key = keys_[i];
      const int count = key.count;
      if (i > 0 && key.mark != keys_[i - 1].mark) closeMark(keys_[i - 1].mark);
      // The part's own row: a position shared by two parts (numbering gone wrong) must not
      // give one the other's section and mass.
      const ShippingPartRow& r = rows_[size_t(key.row)];
      lines_ << withoutLeadingZeros(key.position) + kSep + QString::number(count) + sectionFields(r) + kSep +
                    formatFixed(r.weight, s_.prec1) + kSep + formatFixed(count * r.weight, s_.prec9) + kSep + grade(r.mater) +
                    kSep + cutNote(r.note, 16);
      markMass += count * r.weight;
    }
    if (!keys_.empty()) closeMark(keys_.back().mark);
  }

  void writeWeldLines() {
    const std::vector<QString> legs(legs_.begin(), legs_.end());  // sorted as text
    QString legLine = QStringLiteral("weld");
    for (const QString& leg : legs) legLine += kSep + leg;
    lines_ << legLine;
    QStringList markLines;
    double total = 0;
    for (const MarkWelds& m : marks_) {
      QString line = m.name;
      double reduced = 0;
      for (const QString& leg : legs) {
        const auto it = m.metresByLeg.find(leg);
        if (it == m.metresByLeg.end()) {
          line += kSep + QStringLiteral("*");
          continue;
        }
        line += kSep + common::vb::floatToStr(it->second);
        reduced += it->second * legValue(leg) / 6;
      }
      for (size_t k = legs.size(); k < size_t(kMaxWeldLegs); ++k) line += kSep + QStringLiteral("*");
      const double all = reduced * common::vb::val(m.quantity);
      total += all;
      markLines << line + kSep + formatFixed(reduced, s_.prec1) + kSep + formatFixed(all, s_.prec1);
    }
    markLines.sort();
    lines_ << markLines << QStringLiteral("totweld==") + formatFixed(total, s_.prec1);
  }

  const std::vector<ShippingPartRow>& rows_;
  const ShippingSpecSettings& s_;
  QHash<QString, int> firstRowOfMark_;
  QHash<QString, std::vector<const ShippingWeldRow*>> weldsByMain_;
  std::vector<PieceKey> keys_;
  QHash<QString, size_t> keyIndex_;  // by mark and tail
  std::vector<MarkWelds> marks_;
  QHash<QString, size_t> markIndex_;  // by mark field
  std::set<QString> legs_;
  QStringList lines_;
};

}  // namespace

QString shippingSpecMessage(int code, const QString& mark) {
  switch (code) {
    case kSoeOk: return {};
    case kSoeRenumber: return QStringLiteral("Необходимо произвести перенумерацию (код=7)");
    case kSoeMarkNotFound: return QStringLiteral("Марка ") + mark + QStringLiteral(" не найдена");
    case kSoeTooManyLegs: return QStringLiteral("Больше 5 различных катетов сварки");
    default: return QStringLiteral("СпОтпрЭлем. Ошибка ") + QString::number(code);
  }
}

QString cutNote(const QString& note, int limit) {
  if (note.size() <= limit) return note;
  qsizetype cut = limit;
  for (qsizetype i = limit - 1; i >= 0; --i) {
    const QChar c = note[i];
    if (c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ')) {
      cut = i + 1;
      break;
    }
  }
  return note.left(cut).trimmed() + QLatin1Char('@') + note.mid(cut).trimmed();
}

ShippingSpecResult BuildShippingSpec(const std::vector<ShippingPartRow>& rows, const std::vector<ShippingWeldRow>& welds,
                                     const QStringList& marks, const ShippingSpecSettings& settings) {
  return Builder(rows, welds, settings).run(marks);
}

std::vector<ShippingPartRow> readShippingPartRows(platform::db::Connection& own) {
  platform::db::Reader r(own, QStringLiteral(
      "SELECT mname, mprefix_mpn, qty, HANDLER, ismp, BE_PL, LENGTH, WIDTH, THICK, mprefix_spn, NOTE, MATER, PROFILE, "
      "PROFCLASS, WEIGHT FROM allm ORDER BY sortt, rowid"));
  std::vector<ShippingPartRow> rows;
  while (r.next()) {
    ShippingPartRow p;
    p.mname = r.text(0).trimmed();
    p.mprefixMpn = r.text(1);
    p.qty = r.text(2);
    p.handler = r.text(3);
    const QString ismp = r.text(4).trimmed();
    p.mainPart = !ismp.isEmpty() && ismp != QLatin1String("0");
    p.bePl = r.text(5);
    p.length = r.real(6);
    p.lengthText = r.text(6);
    p.width = r.real(7);
    p.thickText = r.text(8);
    p.mprefixSpn = r.text(9);
    p.note = r.text(10);
    p.mater = r.text(11);
    p.profile = r.text(12);
    p.profclass = r.text(13);
    p.weight = r.real(14);
    rows.push_back(std::move(p));
  }
  return rows;
}

std::vector<ShippingWeldRow> readShippingWeldRows(platform::db::Connection& own, int weldObjectType) {
  platform::db::Reader r(own, QStringLiteral("SELECT mph, wkat, wlen, weldtypelow FROM all_1 WHERE objtype = ? ORDER BY key"),
                         {weldObjectType});
  std::vector<ShippingWeldRow> welds;
  while (r.next()) welds.push_back({r.text(0), r.text(1), int(r.integer(2)), r.integer(3) != 0});
  return welds;
}

NamedMarks namedMarks(const std::vector<ShippingPartRow>& rows) {
  NamedMarks marks;
  QSet<QString> seen;
  for (const ShippingPartRow& r : rows) {
    // A mark is named on its own row (the main part's); the add-on repeats the name on the
    // rows of its parts.
    if (r.mname.isEmpty() || !r.mainPart) continue;
    const QString folded = r.mname.toCaseFolded();
    if (seen.contains(folded)) {
      marks.repeated = r.mname;
      return marks;
    }
    seen.insert(folded);
    marks.names << r.mname;
  }
  return marks;
}

std::vector<double> shippingSpecWidths(const QString& soeSetting) {
  static const std::vector<double> defaults{15, 10, 7.5, 7.5, 35, 20, 15, 15, 12, 18, 30};
  const QStringList parts = soeSetting.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (parts.size() < 11) return defaults;
  std::vector<double> widths;
  for (int i = 0; i < 11; ++i) {
    const std::optional<double> w = common::vb::parseNumber(parts[i]);
    if (!w || *w <= 0) return defaults;
    widths.push_back(*w);
  }
  return widths;
}

}  // namespace tarsel::reports
