// The bolt-set lookup over the host base database's SetOfBolts, SetBolts and SetNutsBolts.
#include "tarsel/model/bolt_sets.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/record_strings.h"

#include <optional>

namespace tarsel {

using platform::db::foldCase;

namespace {

// Resolves a bolt set into its bolt, nuts and washers with their weights, using three tables held
// in memory. Both public entry points build a cache key and hand the record to one shared routine,
// which answers from the cache or looks up first the set, then each nut or washer it names, and
// last the bolt. The tables are loaded together at the first need and stay for the life of the
// object. Table rows and requests pass through the same key function, so both sides must list the
// same fields in the same order.
struct SetRow {
  std::array<QString, 4> din, material;
};
struct PartRow {
  QString designation;
  double unitWeight = 0;
  int corners = 0;
};

// Trimming and case folding let texts that differ only in case or outer blanks match. The ";"
// after each text keeps neighbouring fields apart.
QString lookupKey(std::initializer_list<QString> texts) {
  QString key;
  for (const QString& t : texts) key += foldCase(t.trimmed()) + QLatin1Char(';');
  return key;
}

// A whole number as the description writes it: everything from the first "." on is cut.
int wholeNumber(const QString& text) { return text.section(QLatin1Char('.'), 0, 0).trimmed().toInt(); }

// The code must match exactly, and any other code leaves the mark empty.
QString kindMarkOf(const QString& code) {
  if (code == QLatin1String("0")) return QStringLiteral("м");
  if (code == QLatin1String("1")) return QStringLiteral("см");
  if (code == QLatin1String("2")) return QStringLiteral("з");
  return {};
}

}  // namespace

// The three tables in memory, keyed by their located columns (texts folded).
struct BoltSetLookup::Tables {
  // An empty optional means the table could not be read, while an empty hash means it was read and
  // has no rows. The first ends in a failure code, the second in an ordinary "not found".
  std::optional<QHash<QString, SetRow>> sets;       // standard;set;material;diameter
  std::optional<QHash<QString, PartRow>> bolts;     // standard;material;diameter;length
  std::optional<QHash<QString, PartRow>> nutsWashers;  // standard;material;diameter
  bool setsFailureShown = false, boltsFailureShown = false;
};

namespace {

// The fill callback copies the current record into the row and returns its key. Without a
// connection the result is empty, which callers treat like a table that does not open.
template <class Row, class Fill>
std::optional<QHash<QString, Row>> readTable(platform::db::Connection* base, const QString& sql, Fill fill) {
  if (!base) return std::nullopt;
  try {
    QHash<QString, Row> rows;
    platform::db::Reader r(*base, sql);
    while (r.next()) {
      Row row;
      const QString key = fill(r, row);
      if (!rows.contains(key)) rows.insert(key, row);  // the first row of a key, as a locate finds it
    }
    return rows;
  } catch (const platform::db::DbError&) {
    // An error partway also drops the rows read so far, so a table is held completely or not at
    // all.
    return std::nullopt;
  }
}

}  // namespace

BoltSetLookup::BoltSetLookup(platform::db::Connection* base, std::function<void(const QString&)> showInfo)
    : base_(base), showInfo_(showInfo ? std::move(showInfo) : std::function<void(const QString&)>(ShowInfo)) {}

// Defined here because the unique_ptr needs the complete Tables type to delete it, and the header
// only declares that type.
BoltSetLookup::~BoltSetLookup() = default;

BoltSetLookup::Tables* BoltSetLookup::tables() {
  if (tables_) return tables_.get();
  // Set before the reads, so a table that failed is remembered as failed and not tried again by
  // this object. clearCache does not reset it.
  tables_ = std::make_unique<Tables>();
  using platform::db::Reader;
  tables_->sets = readTable<SetRow>(
      base_,
      QStringLiteral("SELECT \"standard\", \"set\", \"material\", \"diameter\", \"din1\", \"material1\", \"din2\", "
                     "\"material2\", \"din3\", \"material3\", \"din4\", \"material4\" FROM \"SetOfBolts\" ORDER BY rowid"),
      [](const Reader& r, SetRow& row) {
        // The din and material columns alternate from index 4 on: n = 2 reads columns 8 and 9,
        // which are din3 and material3.
        for (int n = 0; n < 4; ++n) {
          row.din[n] = r.text(4 + 2 * n);
          row.material[n] = r.text(5 + 2 * n);
        }
        // The diameter goes through an integer to text, the same form the request side builds from
        // its int, so the keys can meet.
        return lookupKey({r.text(0), r.text(1), r.text(2), QString::number(r.integer(3))});
      });
  tables_->bolts = readTable<PartRow>(
      base_,
      QStringLiteral("SELECT \"standard\", \"material\", \"diameter\", \"length\", \"Teilbenennung\", "
                     "\"Stueckgewicht (kg)\" FROM \"SetBolts\" ORDER BY rowid"),
      [](const Reader& r, PartRow& row) {
        row.designation = r.text(4);
        row.unitWeight = r.real(5);
        return lookupKey({r.text(0), r.text(1), QString::number(r.integer(2)), QString::number(r.integer(3))});
      });
  tables_->nutsWashers = readTable<PartRow>(
      base_,
      QStringLiteral("SELECT \"standard\", \"material\", \"diameter\", \"Teilbenennung\", \"Stueckgewicht (kg)\", "
                     "\"Anzahl Ecken\" FROM \"SetNutsBolts\" ORDER BY rowid"),
      [](const Reader& r, PartRow& row) {
        row.designation = r.text(3);
        row.unitWeight = r.real(4);
        row.corners = int(r.integer(5));
        return lookupKey({r.text(0), r.text(1), QString::number(r.integer(2))});
      });
  return tables_.get();
}

void BoltSetLookup::show(bool showMessages, const QString& text) const {
  if (showMessages && showInfo_) showInfo_(text);
}

int BoltSetLookup::GetNutWasher(const QString& standard, const QString& material, int diameter, double& unitWeight,
                                QString& designation) {
  // When nothing is found, unitWeight and designation keep the values the caller passed in.
  const Tables* t = tables();
  if (!t->nutsWashers) return kNotNutOrWasher;
  const auto it = t->nutsWashers->constFind(lookupKey({standard, material, QString::number(diameter)}));
  if (it == t->nutsWashers->constEnd()) return kNotNutOrWasher;
  designation = it->designation;
  unitWeight = it->unitWeight;
  // The number of corners tells the two apart: 6 gives a nut, 0 a washer.
  return it->corners != 0 ? kNut : kWasher;
}

int BoltSetLookup::resolve(TBoltsInfo& info, const QString& key, bool showMessages, bool markStandardWashers) {
  // Widened before multiplying, because 50000 × 50000 = 2500000000 does not fit a 32-bit int.
  info.count = qint64(info.countX) * info.countY;
  // Results are cleared before any return, so a reused record carries no weights or parts over
  // from its previous lookup.
  info.boltUnitWeight = info.nutsWeight = info.washersWeight = info.setWeight = 0;
  info.nutCount = info.washerCount = 0;
  info.nuts = {};
  info.washers = {};
  info.further1.clear();
  info.further2.clear();
  info.boltDesignation.clear();
  info.setFound = info.boltFound = false;

  // A cached record gives only what was looked up: the request keeps its own package, note,
  // kind and count.
  if (const auto cached = cache_.constFind(key); cached != cache_.constEnd()) {
    info.setFound = cached->setFound;
    info.boltFound = cached->boltFound;
    info.boltDesignation = cached->boltDesignation;
    info.boltUnitWeight = cached->boltUnitWeight;
    info.nutsWeight = cached->nutsWeight;
    info.washersWeight = cached->washersWeight;
    info.setWeight = cached->setWeight;
    info.nutCount = cached->nutCount;
    info.washerCount = cached->washerCount;
    info.nuts = cached->nuts;
    info.washers = cached->washers;
    // This code also answers for a record whose set was missing but whose bolt was found. The
    // caller must read setFound to tell, and the message about the set is not repeated.
    return kBoltFromCache;
  }

  Tables* t = tables();
  if (!t->sets) {
    // Shown once per object and not subject to showMessages, unlike the messages about a missing
    // set or bolt.
    if (!t->setsFailureShown && showInfo_) showInfo_(QStringLiteral("Error open SetOfBolts"));
    t->setsFailureShown = true;
    return kBoltMissing;
  }
  int result = kBoltFound;
  const QString diameter = QString::number(info.diameter);
  const auto set = t->sets->constFind(lookupKey({info.standard, info.setName, info.strengthClass, diameter}));
  if (set != t->sets->constEnd()) {
    info.setFound = true;
    // The list ends at the first empty din, so entries after a gap are not read. With at most four
    // passes the counters stay within the arrays of four.
    for (int n = 0; n < 4 && !set->din[n].isEmpty(); ++n) {
      Tnutwasher part{set->din[n], set->material[n], 0, {}};
      const int kind = GetNutWasher(part.standard, part.material, info.diameter, part.unitWeight, part.designation);
      if (kind == kNut) {
        // A part named twice counts twice: two entries for a nut of 0.02 give a nutsWeight of 0.04
        // and a nutCount of 2.
        info.nutsWeight += part.unitWeight;
        info.nuts[info.nutCount++] = part;
      } else if (kind == kWasher) {
        if (markStandardWashers && part.standard == QLatin1String("11371-78"))
          part.designation += QStringLiteral(" ГОСТ 11371-78");
        info.washersWeight += part.unitWeight;
        info.washers[info.washerCount++] = part;
      }
    }
  } else {
    show(showMessages, QStringLiteral("Не найден комплект ") + info.standard + QLatin1Char(' ') + info.setName +
                           QLatin1Char(' ') + info.strengthClass + QLatin1Char(' ') + diameter);
    // The bolt is still looked up. If that fails too, its code replaces this one.
    result = kBoltSetMissing;
  }

  if (!t->bolts) {
    if (!t->boltsFailureShown && showInfo_) showInfo_(QStringLiteral("Error open SetBolts"));
    t->boltsFailureShown = true;
    return kBoltTableFailed;
  }
  const auto bolt =
      t->bolts->constFind(lookupKey({info.standard, info.strengthClass, diameter, QString::number(info.length)}));
  if (bolt == t->bolts->constEnd()) {
    show(showMessages, QStringLiteral("Не найден болт ") + info.standard + QLatin1Char(' ') + info.strengthClass +
                           QLatin1Char(' ') + diameter + QLatin1Char(' ') + QString::number(info.length));
    // Returned without caching, so the same request searches again, and setWeight stays 0 even
    // when nuts and washers were found.
    return kBoltMissing;
  }
  info.boltFound = true;
  info.boltDesignation = bolt->designation;
  info.boltUnitWeight = bolt->unitWeight;
  // One set only, not multiplied by count: a bolt of 0.10, nuts of 0.04 and washers of 0.01 give
  // 0.15.
  info.setWeight = info.boltUnitWeight + info.nutsWeight + info.washersWeight;
  cache_.insert(key, info);
  return result;
}

int BoltSetLookup::GetBoltSetInfoFor(TBoltsInfo& info, bool showMessages) {
  const QString sep = QString::fromLatin1(kFieldSeparator);
  // The note makes a sixth key field that the key of GetBoltSetInfo lacks. This keeps designations
  // with the added washer standard apart from those without it.
  const QString key = QString::number(info.diameter) + sep + info.setName + sep + QString::number(info.length) + sep +
                      info.strengthClass + sep + info.standard + sep + info.note;
  return resolve(info, key, showMessages, true);
}

int BoltSetLookup::GetBoltSetInfo(const QString& description, const QString& sourceText, TBoltsInfo& info) {
  const QString sep = QString::fromLatin1(kFieldSeparator);
  const QStringList f = description.split(sep);
  // Fields count from 1, and one beyond the end reads as empty, so a short description gives zeros
  // and empty texts.
  const auto field = [&](int n) { return n >= 1 && n <= f.size() ? f[n - 1] : QString(); };
  info = TBoltsInfo{};
  info.sourceText = sourceText;
  info.kindMark = kindMarkOf(field(5).trimmed());
  info.packageThickness = field(6).trimmed().toDouble();
  info.diameter = wholeNumber(field(8));
  // The cache key keeps the spelling as written while the record gets upper case, so two spellings
  // of one set name are cached separately.
  const QString setAsWritten = field(9);
  info.setName = setAsWritten.toUpper();
  info.length = wholeNumber(field(11));
  info.strengthClass = field(12);
  // Cut before both the cache key and the table look-up are built, so both use the shortened
  // standard.
  info.standard = field(13).left(40);
  info.countX = wholeNumber(field(15));
  info.countY = wholeNumber(field(16));
  info.note = field(17);
  const QString key = QString::number(info.diameter) + sep + setAsWritten + sep + QString::number(info.length) + sep +
                      info.strengthClass + sep + info.standard;
  // Only a lower-case "x" at the very start silences the messages about a missing set or bolt.
  return resolve(info, key, !description.startsWith(QLatin1Char('x')), false);
}

}  // namespace tarsel
