// The attribute/value tables that state a database's versions: "VlkVersion" (the product
// version) and "VlkProjectsVersion" (project data versions), read once when it is opened.
#pragma once

#include "pelvar/growable_arrays.h"
#include "pelvar/mrv_string.h"

namespace pelvar::update {

class MrvDatabase;

struct VersionAttribute {
  MrvString attribute;
  MrvString value;
};

// The non-empty pairs of one attribute table, in the order the database returned them.
class VersionAttributeTable {
 public:
  virtual ~VersionAttributeTable() = default;
  const GrowableArray<VersionAttribute>& Pairs() const { return pairs_; }
  // Why a table that is there (or may be) could not be read, as the driver said; empty when it
  // was read or is missing. A database without the table has no versions; one whose table cannot
  // be read (locked by another program) has unknown ones, which are never taken for 0.
  const MrvString& Problem() const { return problem_; }
  // Whether the problem is that the file is no database at all.
  bool NotADatabase() const { return notADatabase_; }
  // Whether the database has no such table at all.
  bool Missing() const { return missing_; }

 protected:
  VersionAttributeTable(MrvDatabase& database, const char16_t* tableName);

 private:
  GrowableArray<VersionAttribute> pairs_;
  MrvString problem_;
  bool notADatabase_ = false;
  bool missing_ = false;
};

class VlkVersionTable : public VersionAttributeTable {
 public:
  explicit VlkVersionTable(MrvDatabase& database) : VersionAttributeTable(database, u"VlkVersion") {}
  // The value of the first pair whose attribute equals the name ignoring case; empty if none.
  MrvString GetValue(const MrvString& attribute) const;
  MrvString GetMajorNumber() const { return GetValue(u"MajorNumber"); }
  MrvString GetMinorNumber() const { return GetValue(u"MinorNumber"); }
  MrvString GetCommMajorVersion() const { return GetValue(u"CommMajorVersion"); }
  MrvString GetCommMinorVersion() const { return GetValue(u"CommMinorVersion"); }
  MrvString GetCommSPNumber() const { return GetValue(u"CommSPNumber"); }
  MrvString GetBuildNumber() const { return GetValue(u"BuildNumber"); }
};

class VlkProjectsVersionTable : public VersionAttributeTable {
 public:
  explicit VlkProjectsVersionTable(MrvDatabase& database) : VersionAttributeTable(database, u"VlkProjectsVersion") {}
};

}  // namespace pelvar::update
