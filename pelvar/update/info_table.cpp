// Language-dependent tables and columns as the "Info" rows describe them.
#include "pelvar/update/info_table.h"

#include "pelvar/host_environment.h"
#include "pelvar/update/mrv_database.h"
#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

constexpr int kEnglishNeutral = 9;

StringArray Split(const MrvString& text, const char16_t* separator) {
  StringArray parts;
  text.Tokenize(separator, parts);
  return parts;
}

MrvString WithoutUniqueMarker(MrvString name) {
  name.Replace(u"/UNIQUE", u"");
  return name;
}

}  // namespace

int ReadUserLanguage(const Registry& registry) {
  uint8_t bytes[4] = {};
  uint32_t size = sizeof bytes;
  if (registry.queryValue(Hive::LocalMachine, GetEnvironmentKeyPath().ToUtf8(), "Language", nullptr, bytes, &size) !=
      platform::registry::Status::Ok)
    return kEnglishNeutral;
  return static_cast<int>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

InfoTable::InfoTable(MrvDatabase& database, int language) : language_(language) {
  OdbcStatement statement(database.ConnectionHandle());
  if (!statement.IsValid() || !Succeeded(statement.ExecDirect(u"SELECT * FROM Info"))) return;
  RowReader rows(statement);
  const int table = rows.BindText(1, 50);
  const int value = rows.BindText(2, 65535);
  const int property = rows.BindText(3, 255);
  while (rows.Next()) rows_.Add(InfoRow{rows.Text(table), rows.Text(value), rows.Text(property)});
}

int InfoTable::GetLanguageColumn() const {
  switch (language_) {
    case 1036: return 1;   // French (France)
    case 1043: return 2;   // Dutch
    case 1031: return 3;   // German
    case 1029: return 5;   // Czech
    case 1049: return 6;   // Russian
    case 1045: return 7;   // Polish
    case 3084: return 8;   // French (Canada)
    case 1033: return 9;   // English (United States)
    case 9: return 10;     // English, neutral
    case 1034: return 11;  // Spanish, traditional sort
    case 2052: return 13;  // Chinese (PRC)
    case 1041: return 14;  // Japanese
    case 1048: return 19;  // Romanian
    case 3082: return 20;  // Spanish, modern sort
    case 1038: return 21;  // Hungarian
    default: return 4;
  }
}

bool InfoTable::Applies(const InfoRow& row, const MrvString& table, const char16_t* property) const {
  return SameText(row.property, property) && SameText(row.tableName, table);
}

bool InfoTable::ResolveLanguageTable(const MrvString& table, MrvString& out) const {
  for (const InfoRow& row : rows_) {
    if (!Applies(row, table, u"LanguageDependentTables")) continue;
    const StringArray names = Split(row.value, u";");
    if (GetLanguageColumn() < names.Count()) out = names[GetLanguageColumn()];
    return true;
  }
  return false;
}

bool InfoTable::FindLanguageColumn(const MrvString& table, const MrvString& column, MrvString& out) const {
  const int position = GetLanguageColumn();
  for (const InfoRow& row : rows_) {
    if (!Applies(row, table, u"LanguageDependent")) continue;
    const StringArray groups = Split(row.value, u";");
    if (groups.Count() == 0) continue;
    const StringArray baseNames = Split(groups[0], u",");
    int j = 0;
    while (j < baseNames.Count() && !SameText(WithoutUniqueMarker(baseNames[j]), column)) ++j;
    if (j == baseNames.Count() || position >= groups.Count()) continue;
    const StringArray languageNames = Split(groups[position], u",");
    if (j < languageNames.Count()) {
      out = languageNames[j];
      return true;
    }
  }
  return false;
}

void InfoTable::CollectLanguageColumns(const MrvString& table, StringArray& out) const {
  for (const InfoRow& row : rows_) {
    if (!Applies(row, table, u"LanguageDependent")) continue;
    const StringArray groups = Split(row.value, u";");
    for (int g = 1; g < groups.Count(); ++g)
      for (const MrvString& name : Split(groups[g], u","))
        if (name.Length() > 1) out.Add(name);
  }
}

}  // namespace pelvar::update
