// Version numbers of a database, their order, and writing a patch's versions into a product
// database.
#include <cstdint>
#include <utility>

#include "pelvar/report_message.h"
#include "pelvar/update/mrv_database.h"
#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

// All digits (the empty text included) read as a number; anything else as 0.
int DigitsOnly(const MrvString& text) {
  long long value = 0;
  for (const char16_t c : text.View()) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + (c - u'0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int>(value);
}

// As the C library's wide-text-to-integer: blanks, a sign, then the leading digits.
int LeadingDigits(const MrvString& text) {
  std::u16string_view view = text.View();
  std::size_t i = 0;
  while (i < view.size() && (view[i] == u' ' || (view[i] >= u'\t' && view[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < view.size() && (view[i] == u'+' || view[i] == u'-')) negative = view[i++] == u'-';
  long long value = 0;
  for (; i < view.size() && view[i] >= u'0' && view[i] <= u'9'; ++i) {
    value = value * 10 + (view[i] - u'0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

const VersionAttribute* FindAttribute(const GrowableArray<VersionAttribute>& pairs, const MrvString& name) {
  for (const VersionAttribute& pair : pairs)
    if (SameText(pair.attribute, name)) return &pair;
  return nullptr;
}

}  // namespace

int MrvDatabase::GetMajorNumber() const { return DigitsOnly(VersionTable().GetMajorNumber()); }
int MrvDatabase::GetMinorNumber() const { return DigitsOnly(VersionTable().GetMinorNumber()); }
int MrvDatabase::GetCommMajorVersion() const { return DigitsOnly(VersionTable().GetCommMajorVersion()); }
int MrvDatabase::GetCommMinorVersion() const { return DigitsOnly(VersionTable().GetCommMinorVersion()); }
int MrvDatabase::GetCommSPNumber() const { return LeadingDigits(VersionTable().GetCommSPNumber()); }
int MrvDatabase::GetBuildNumber() const { return DigitsOnly(VersionTable().GetBuildNumber()); }

bool MrvDatabase::IsOlderThan(const MrvDatabase* other) const {
  if (!other) return false;
  const int mine[] = {GetMajorNumber(), GetMinorNumber(), GetCommSPNumber(), GetBuildNumber()};
  const int theirs[] = {other->GetMajorNumber(), other->GetMinorNumber(), other->GetCommSPNumber(), other->GetBuildNumber()};
  for (int i = 0; i < 4; ++i)
    if (mine[i] != theirs[i]) return mine[i] < theirs[i];
  return false;
}

// Each attribute is updated, or added when the database lacks its row, so that a stamped
// database never looks older than the patch it received.
bool MrvDatabase::StampVersion(const MrvDatabase& patch) {
  const std::pair<const char16_t*, int> values[] = {
      {u"CommMajorVersion", patch.GetCommMajorVersion()}, {u"CommMinorVersion", patch.GetCommMinorVersion()},
      {u"CommSPNumber", patch.GetCommSPNumber()},         {u"BuildNumber", patch.GetBuildNumber()},
      {u"MajorNumber", patch.GetMajorNumber()},           {u"MinorNumber", patch.GetMinorNumber()}};
  const MrvString update = u"UPDATE VlkVersion SET [Value]=? WHERE [Attribute]=?";
  bool all = true;
  for (const auto& [attribute, number] : values) {
    const std::vector<MrvString> parameters{MrvString().Format(u"%d", number), attribute};
    MrvString reason;
    const Outcome updated = Execute(update, parameters, &reason);
    if (updated == Outcome::Done) continue;
    if (updated == Outcome::NoRow)
      all = ExecuteSql(u"INSERT INTO [VlkVersion] ([Attribute],[Value]) VALUES (?,?)", {parameters[1], parameters[0]}) && all;
    else
      all = ReportFailedStatement(update, parameters, reason);
  }
  return all;
}

bool MrvDatabase::NeedsProjectPatch(const MrvDatabase& projectPatch) const {
  const GrowableArray<VersionAttribute>& mine = ProjectsVersionTable().Pairs();
  for (const VersionAttribute& wanted : projectPatch.ProjectsVersionTable().Pairs()) {
    const VersionAttribute* held = FindAttribute(mine, wanted.attribute);
    if (!held || LeadingDigits(wanted.value) > LeadingDigits(held->value)) return true;
  }
  return false;
}

bool MrvDatabase::StampProjectsVersion(const MrvDatabase& projectPatch) {
  const bool existed = TableExists(u"VlkProjectsVersion");
  if (!existed) {
    const MrvString create =
        u"CREATE TABLE VlkProjectsVersion ([Attribute] varchar(255) PRIMARY KEY NOT NULL,[Value] varchar(255) NOT NULL)";
    if (!ExecuteSql(create)) {
      if (!GivenUp())
        ReportMessage(MrvString().Format(u"Unable to create table %s\nSql:%s", u"VlkProjectsVersion", create));
      return false;
    }
  }
  bool all = true;
  for (const VersionAttribute& pair : projectPatch.ProjectsVersionTable().Pairs()) {
    // An attribute new to an existing table costs one UPDATE that finds no row; it is reported as
    // every failed statement is, and the INSERT below adds the row.
    if (existed && ExecuteSql(u"UPDATE VlkProjectsVersion SET [Value]=? WHERE [Attribute]=?", {pair.value, pair.attribute}))
      continue;
    if (!ExecuteSql(u"INSERT INTO [VlkProjectsVersion] ([Attribute],[Value]) VALUES(?,?)", {pair.attribute, pair.value}))
      all = false;
  }
  return all;
}

}  // namespace pelvar::update
