// The form-7 specifications: the entry lists and the texts of a part group.
#include "tarsel/reports/form7.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tarsel/reports/record_fields.h"
#include "tarsel/reports/text_order.h"

#include <algorithm>

namespace tarsel::reports {

namespace {

// Rounds halves away from zero, so lengths of 999.6 and 1000.4 both give "1000" and can share a
// key.
QString whole(double mm) { return QString::number(qint64(std::llround(mm))); }

QString fixed(double v, int decimals) { return common::vb::formatFixed(v, decimals); }

// The part after the first "x" (the whole text when it has none).
QString afterX(const QString& text) {
  // Only the small Latin letter counts: "200x10" gives "10".
  const qsizetype x = text.indexOf(QLatin1Char('x'));
  return x < 0 ? text : text.mid(x + 1);
}

QString withGradeStandard(const QString& grade) {
  // Only grades that begin with this letter get the standard added, as in "С245 ГОСТ 27772-88";
  // others pass unchanged.
  return grade.startsWith(QStringLiteral("С")) ? grade + QStringLiteral(" ГОСТ 27772-88") : grade;
}

}  // namespace

// Builds the text by which equal parts are merged; SpecNameAndStandard later splits it by
// position, so the field order must stay the same in both. Higher types tell parts apart more
// finely. An empty result means the row is neither beam nor plate, and the collector skips it.
QString form7PartKey(int type, const Form7Row& r) {
  const bool beam = r.bePl == QLatin1String("beam");
  if (!beam && r.bePl != QLatin1String("plate")) return {};
  const QString length = whole(r.length);
  if (beam) {
    QStringList f{r.profclass, r.profile, r.zsprofclass};
    if (type >= 2) f << length;
    if (type == 3) f << r.mater;
    return f.join(kSep);
  }
  // For type 1 only the text behind the "x" remains, so "200x10" and "300x10" fall into one line.
  if (type == 1) return QStringList{r.profclass, afterX(r.profile), QStringLiteral("***")}.join(kSep);
  // The empty third field keeps length at position 3 and grade at position 4, as in a beam key of
  // type 3.
  return QStringList{r.profclass, r.profile, QString(), length, r.mater}.join(kSep);
}

// Sorts a row by qtyparts: above 1 it belongs to a welded assembly, exactly 1 is a single part,
// and anything else is ignored. Rows without a profile class are dropped first.
void Form7Collector::CollectSpecRow(const Form7Row& r) {
  if (r.profclass.isEmpty()) return;
  const double qty = common::vb::val(r.qty);
  if (r.qtyparts > 1) {
    // A welded element once, however many of its parts are listed: keyed by its main part.
    const QString element = r.mhandle.isEmpty() ? r.handler : r.mhandle;
    auto it = assemblyIndex_.constFind(element);
    if (it == assemblyIndex_.constEnd()) {
      it = assemblyIndex_.insert(element, assemblies_.size());
      Form7Entry e;
      e.key = element;
      e.kind = kForm7Assembly;
      e.value = r.mname + kSep + r.typ;
      assemblies_.push_back(std::move(e));
    }
    Form7Entry& e = assemblies_[*it];
    // The element's count and mass stand on its main part's row.
    if (!r.qty.trimmed().isEmpty() && e.quantity == 0) e.quantity = qint64(qty);
    // For an assembly, amount holds its mass, raised by the weld factor.
    if (r.mweight != 0 && e.amount == 0) e.amount = r.mweight * weldFactor_;
    return;
  }
  if (r.qtyparts != 1) return;
  const QString key = form7PartKey(type_, r);
  if (key.isEmpty()) return;
  const bool beam = r.bePl == QLatin1String("beam");
  Form7Entry add;
  add.key = key;
  add.kind = beam ? kForm7Profile : kForm7Plate;
  add.unit = beam ? QStringLiteral("м") : QStringLiteral("м2");
  add.thickness = beam ? 0 : r.thick;
  add.massPerMetre = r.massa1m;
  if (add.massPerMetre == 0 && r.weight != 0) {
    // Without a catalogue mass per metre (or per m²), the part's own weight gives it.
    const double extent = beam ? r.length / 1000 : r.length / 1000 * r.width / 1000;
    // A beam of 6000 mm weighing 120 gives 20 per metre; a plate of 1000 by 500 mm weighing 39.25
    // has 0.5 m² and gives 78.5. A part without extent keeps 0, which avoids a division by zero.
    if (extent > 0) add.massPerMetre = r.weight / extent;
  }
  if (type_ == 1) {
    // Type 1 sums material: metres for beams, square metres for plates. Two beams of 6000 mm give
    // 12.
    add.amount = beam ? r.length / 1000 * qty : r.length / 1000 * r.width / 1000 * qty;
  } else {
    // In the other types amount is the length of one beam in millimetres, which is printed and
    // never summed; the pieces are counted in quantity.
    if (beam) add.amount = r.length;
    add.quantity = qint64(qty);
    add.unitWeight = r.weight;
  }
  // A repeated key adds only the amount (type 1) or the quantity. Thickness, mass per metre and
  // unit weight stay those of the first row.
  if (const auto it = partIndex_.constFind(key); it != partIndex_.constEnd()) {
    Form7Entry& e = parts_[*it];
    if (type_ == 1) e.amount += add.amount;
    else e.quantity += add.quantity;
    return;
  }
  partIndex_.insert(key, parts_.size());
  parts_.push_back(std::move(add));
}

// Only the assemblies are sorted, by name and type text. Parts keep the order in which their keys
// first came up, which is the order of the rows passed in. The indexes are cleared because the
// entries are sorted and moved out.
Form7Data Form7Collector::finish(FastenerLists fasteners) {
  std::stable_sort(assemblies_.begin(), assemblies_.end(),
                   [](const Form7Entry& a, const Form7Entry& b) { return textLess(a.value, b.value); });
  assemblyIndex_.clear();
  partIndex_.clear();
  return {std::move(assemblies_), std::move(parts_), std::move(fasteners)};
}

// The sort order of the query matters: the collector lists parts in order of first appearance. The
// quantity is read as text, because the collector has to tell a blank one from a number.
std::vector<Form7Row> readForm7Rows(platform::db::Connection& own) {
  std::vector<Form7Row> rows;
  platform::db::Reader r(own, QStringLiteral("SELECT PROFCLASS, qtyparts, BE_PL, PROFILE, zsprofclass, LENGTH, WIDTH, "
                                             "THICK, qty, WEIGHT, MASSA1M, MATER, HANDLER, MHANDLE, mname, typ, "
                                             "MWEIGHT FROM allm ORDER BY sortt, rowid"));
  while (r.next()) {
    Form7Row row;
    row.profclass = r.text(0);
    row.qtyparts = int(r.integer(1));
    row.bePl = r.text(2);
    row.profile = r.text(3);
    row.zsprofclass = r.text(4);
    row.length = r.real(5);
    row.width = r.real(6);
    row.thick = r.real(7);
    row.qty = r.text(8);
    row.weight = r.real(9);
    row.massa1m = r.real(10);
    row.mater = r.text(11);
    row.handler = r.text(12);
    row.mhandle = r.text(13);
    row.mname = r.text(14);
    row.typ = r.text(15);
    row.mweight = r.real(16);
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

struct ProfileWords {
  QString designation, word, symbol, size;
};

// Designation, word, symbol and size of a profile kind: the fixed table, else by the kind's
// subtype in the host catalogue.
ProfileWords profileWords(const QString& kind, const QString& profile, const QString& subtype) {
  // "From the 2nd (3rd) character": the profile's symbol letters go; a name that starts with its
  // size (as catalogues without symbols write it) keeps every digit.
  const auto withoutSymbol = [&](int letters) {
    // Drops at most the given number of leading characters and stops at the first digit: with one
    // letter "I20" gives "20", and "20" stays "20".
    int n = 0;
    while (n < letters && n < profile.size() && !profile[n].isDigit()) ++n;
    return profile.mid(n);
  };
  const QString from2 = withoutSymbol(1), from3 = withoutSymbol(2);
  const auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (kind == QString::fromUtf8(n)) return true;
    return false;
  };
  // The first match wins, and this one tests only the beginning of the kind, so all its variants
  // are covered. The catalogue subtype is consulted only when no fixed entry fits.
  if (kind.startsWith(QStringLiteral("I26020"))) return {QStringLiteral("ГОСТ 26020-83"), QStringLiteral("Двутавр"), QStringLiteral("I"), from2};
  if (is({"L8510-86"})) return {QStringLiteral("ГОСТ 8510-86"), QStringLiteral("Уголок"), QStringLiteral("L"), from2};
  if (is({"L8509-93"})) return {QStringLiteral("ГОСТ 8509-93"), QStringLiteral("Уголок"), QStringLiteral("L"), from2};
  if (is({"I8239-89"})) return {QStringLiteral("ГОСТ 8239-89"), QStringLiteral("Двутавр"), QStringLiteral("I"), from2};
  if (is({"S36-2287-80"})) return {QStringLiteral("ЕН 36-2287-80"), QStringLiteral("Кв. труба"), QStringLiteral("@S"), profile};
  if (is({"P67-2287-80"})) return {QStringLiteral("ТУ 67-2287-80"), QStringLiteral("Прямоуг. труба"), QStringLiteral("@P"), profile};
  if (is({"ISAC20-93", "IKAC20-93", "IBAC20-93", "IPAC40-93", "ISPAC20-93"}))
    return {QStringLiteral("СТО АСЧМ 20-93"), QStringLiteral("Двутавр"), QStringLiteral("I"), from2};
  if (is({"UB5267"})) return {QStringLiteral("ГОСТ 5267.1-90"), QStringLiteral("Швеллер"), QStringLiteral("C"), from2};
  if (is({"U8278-83-1", "U8278-83-2"})) return {QStringLiteral("ГОСТ 8278-83"), QStringLiteral("Швеллер"), QStringLiteral("C"), from2};
  if (is({"U8240-89", "U8240-89-1"})) return {QStringLiteral("ГОСТ 8240-89"), QStringLiteral("Швеллер"), QStringLiteral("C"), from2};
  if (is({"KT142", "ST142"})) return {QStringLiteral("ТУ 14-2-685-86"), QStringLiteral("Тавр"), QStringLiteral("T"), profile};
  // The number of the standard is taken from the kind itself: "R10704-91" gives "ГОСТ 10704-91".
  // "%%c" is AutoCAD's code for the diameter sign.
  if (is({"R10704-91", "R8732-78"})) return {QStringLiteral("ГОСТ ") + kind.mid(1), QStringLiteral("Труба"), QStringLiteral("%%c"), from3};
  if (is({"Usr ProfNast24045"})) return {QStringLiteral("ГОСТ 24045-94"), QStringLiteral("Профиль"), QString(), profile};
  if (subtype == QLatin1String("I")) return {kind, QStringLiteral("Двутавр"), QStringLiteral("I"), from2};
  // Kinds of other standards named by their catalogue subtype: tubes, channels and angles.
  if (subtype == QLatin1String("O")) return {kind, QStringLiteral("Труба"), QStringLiteral("%%c"), from2};
  if (subtype == QLatin1String("U")) return {kind, QStringLiteral("Швеллер"), QStringLiteral("C"), from2};
  if (subtype == QLatin1String("L") || subtype == QLatin1String("W"))
    return {kind, QStringLiteral("Уголок"), QStringLiteral("L"), from2};
  // An unknown kind stands as its own designation, with word, symbol and size left empty.
  return {kind, {}, {}, {}};
}

}  // namespace

// Turns one collected entry into the texts of a specification row by splitting the key that
// form7PartKey built. Kinds that begin with an underscore are handled as sheets and return early;
// the rest go through profileWords. The position is counted from 0 and printed from 1.
SpecTexts SpecNameAndStandard(int type, int position, const Form7Entry& e,
                              const std::function<QString(const QString&)>& profileKind) {
  SpecTexts t;
  t.position = QString::number(position + 1);
  const QStringList key = e.key.split(kSep);
  // Keys differ in length by type, so a field that is not there reads as empty text.
  const auto field = [&](int i) { return i < key.size() ? key[i] : QString(); };
  QString kind = field(0);
  // Removes four characters: the prefix and whatever single character follows it.
  if (kind.startsWith(QStringLiteral("RUS"))) kind = kind.mid(4);
  const QString profile = field(1);
  t.amount = fixed(e.amount, 0);
  t.unit = e.unit;

  if (kind.startsWith(QLatin1Char('_'))) {
    t.mass = fixed(e.massPerMetre, 2);
    // A type 1 key already holds only the part behind the "x", and afterX leaves it as it is; the
    // other types still carry the full profile.
    const QString thickness = afterX(profile);
    if (kind == QLatin1String("_19903") || kind == QLatin1String("_F19903")) {
      t.designation = QStringLiteral("ГОСТ 19903-74");
      t.name = QStringLiteral("Лист d=") + thickness + QStringLiteral(" мм");
    } else if (kind == QLatin1String("_8568")) {
      t.designation = QStringLiteral("ГОСТ 8568-77");
      t.name = QStringLiteral("Ромб ") + thickness;
    } else if (kind == QLatin1String("_3626")) {
      t.designation = QStringLiteral("ГОСТ 8706-58");
      t.name = QStringLiteral("Лист ") + thickness;
    } else {
      t.designation = kind;
      t.name = QStringLiteral("Лист ") + thickness;
    }
    // Small areas keep more digits: 0.456 becomes 0.46, 3.27 becomes 3.3 and 12.4 becomes 12.
    // Types 2 and 3 replace this with the piece count just below.
    t.amount = e.amount < 1 ? fixed(e.amount, 2) : e.amount >= 5 ? fixed(e.amount, 0) : fixed(e.amount, 1);
    if (type >= 2) {
      t.amount = QString::number(e.quantity);
      t.mass = fixed(e.unitWeight, 1);
      t.unit.clear();
    }
    if (type == 3) t.grade = withGradeStandard(field(4));
    return t;
  }

  const QString subtype = profileKind ? profileKind(field(2)) : QString();
  const ProfileWords w = profileWords(kind, profile, subtype);
  t.designation = w.designation;
  t.mass = fixed(e.massPerMetre, 2);
  if (kind == QLatin1String("R10704-91") || kind == QLatin1String("R8732-78")) {
    const QString sizes = w.size;  // "57x3": diameter and wall
    const qsizetype x = sizes.indexOf(QLatin1Char('x'));
    const double d = x > 0 ? sizes.left(x).toDouble() : 0;
    const double th = x >= 0 ? sizes.mid(x + 1).toDouble() : 0;
    // For these two tube kinds the mass is worked out from the size and replaces the stored one:
    // "57x3" gives 3 * 3.14159 * 54 * 0.00785, about 3.995. A size without "x" gives 0.
    t.mass = fixed(th * 3.14159 * (d - th) * 0.00785, 2);
  }
  if (type == 1) {
    t.name = w.word + QLatin1Char(' ') + w.size;
  } else if (type == 2) {
    // Here amount is the length of one piece, so it goes into the name and the quantity takes its
    // place in the amount column.
    t.name = w.word + QLatin1Char(' ') + w.symbol + w.size + QStringLiteral(", L=") + fixed(e.amount, 0);
    t.amount = QString::number(e.quantity);
    t.mass = fixed(e.unitWeight, 1);
    t.unit.clear();
  } else {
    t.name = w.word;
    // Type 3 has a separate length text, and the size moves from the name to the front of the
    // designation.
    t.designation = w.size + QLatin1Char(' ') + w.designation;
    t.grade = withGradeStandard(field(4));
    t.length = fixed(e.amount, 0);
    t.amount = QString::number(e.quantity);
    t.mass = fixed(e.unitWeight, 1);
  }
  return t;
}

// Cuts name in place and hands the part from "ГОСТ" on, at most 100 characters, to standard, which
// ends up empty when there is none. Unlike shortFastenerName it neither trims blanks nor rewrites
// dashes.
void SplitStandardText(QString& name, QString& standard) {
  standard.clear();
  if (const qsizetype gost = name.indexOf(QStringLiteral("ГОСТ")); gost >= 0) {
    standard = name.mid(gost, 100);
    name = name.left(gost);
  }
  // The length is tested on what is left after the standard is gone; a long name without a blank
  // from the 20th character on stays whole.
  if (name.size() > 20)
    if (const qsizetype blank = name.indexOf(QLatin1Char(' '), 19); blank >= 0) name = name.left(blank);
}

}  // namespace tarsel::reports
