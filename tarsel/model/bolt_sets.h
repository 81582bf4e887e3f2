// The bolt-set lookup: what a bolt set of the model consists of (its bolt, nuts and washers,
// with designations and unit weights), resolved from the host base database.
#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace platform::db {
class Connection;
}

namespace tarsel {

// Results of the lookup.
inline constexpr int kBoltFromCache = 10;
inline constexpr int kBoltFound = 0;
inline constexpr int kBoltSetMissing = 1;
inline constexpr int kBoltMissing = 2;  // also: SetOfBolts does not open
inline constexpr int kBoltTableFailed = 3;  // SetBolts does not open

// Answers of GetNutWasher.
inline constexpr int kNotNutOrWasher = 0;
inline constexpr int kNut = 1;
inline constexpr int kWasher = 2;

struct Tnutwasher {
  QString standard;  // the set's "din" + n
  QString material;  // the set's "material" + n
  double unitWeight = 0;
  QString designation;
};

struct TBoltsInfo {
  QString strengthClass;  // bolts.prochn
  QString note;
  QString sourceText;
  QString setName;        // bolts.komplekt
  bool setFound = false;
  bool boltFound = false;
  double packageThickness = 0;  // mm
  QString kindMark;             // "м", "см", "з"
  int countX = 0, countY = 0;
  qint64 count = 0;             // countX × countY
  QString boltDesignation;
  QString further1, further2;
  QString standard;             // bolts.gost
  double boltUnitWeight = 0;
  double nutsWeight = 0;
  double washersWeight = 0;
  double setWeight = 0;         // bolt + nuts + washers, one set
  int nutCount = 0, washerCount = 0;
  std::array<Tnutwasher, 4> nuts;
  std::array<Tnutwasher, 4> washers;
  int diameter = 0;
  int length = 0;
};

// Looks bolt descriptions up in SetOfBolts, SetBolts and SetNutsBolts of the host base
// database. The three tables are read once, when first needed; resolved records are cached by
// their describing fields for the life of the object, which is one command: every command
// starts with a fresh lookup, so host base edits show at the next statement and the cache has
// no size limit to overrun.
class BoltSetLookup {
 public:
  // base may be nullptr (the host base did not open): every lookup then fails as a table that
  // does not open. showInfo shows a message to the user (Tarsel's information box by default).
  explicit BoltSetLookup(platform::db::Connection* base, std::function<void(const QString&)> showInfo = {});
  ~BoltSetLookup();
  BoltSetLookup(const BoltSetLookup&) = delete;
  BoltSetLookup& operator=(const BoltSetLookup&) = delete;

  // For a record whose strength class, note, set name, diameter, length, standard and counts
  // are filled. A washer of standard "11371-78" gets " ГОСТ 11371-78" after its designation.
  int GetBoltSetInfoFor(TBoltsInfo& info, bool showMessages);
  // For one "=="-separated description: field 5 kind code, 6 package thickness, 8 diameter,
  // 9 set name, 11 length, 12 strength class, 13 standard, 15 and 16 counts, 17 note (counted
  // from 1). No messages when the description begins with "x".
  int GetBoltSetInfo(const QString& description, const QString& sourceText, TBoltsInfo& info);
  // kNut or kWasher with the unit weight and designation; kNotNutOrWasher when absent.
  int GetNutWasher(const QString& standard, const QString& material, int diameter, double& unitWeight,
                   QString& designation);

  void clearCache() { cache_.clear(); }
  int cachedCount() const { return int(cache_.size()); }

 private:
  struct Tables;
  int resolve(TBoltsInfo& info, const QString& key, bool showMessages, bool markStandardWashers);
  Tables* tables();
  void show(bool showMessages, const QString& text) const;

  platform::db::Connection* base_;
  std::function<void(const QString&)> showInfo_;
  std::unique_ptr<Tables> tables_;
  QHash<QString, TBoltsInfo> cache_;
};

}  // namespace tarsel
