// Language-dependent tables and columns as "Info" describes them, for several user languages.
#include <gtest/gtest.h>

#include "pelvar/update/info_table.h"

namespace pelvar::update {
namespace {

InfoTable Table(int language, std::initializer_list<InfoRow> rows) {
  GrowableArray<InfoRow> array;
  for (const InfoRow& row : rows) array.Add(row);
  return InfoTable(std::move(array), language);
}

const InfoRow kPartsColumns{u"Parts", u"Name,Descr/UNIQUE;Name_FR,Descr_FR;Name_NL,Descr_NL", u"LanguageDependent"};

TEST(InfoTable, LanguagePositions) {
  const std::pair<int, int> cases[] = {{1036, 1}, {1043, 2}, {1031, 3}, {2057, 4}, {1049, 6}, {1033, 9}, {9, 10}, {3082, 20}, {1038, 21}};
  for (const auto& [language, position] : cases) EXPECT_EQ(Table(language, {}).GetLanguageColumn(), position) << language;
}

TEST(InfoTable, LanguageTables) {
  const InfoTable french = Table(1036, {{u"parts", u"A;;B;C", u"languagedependenttables"}, {u"Parts", u"X;Y", u"LanguageDependentTables"}});
  MrvString name = u"unchanged";
  EXPECT_TRUE(french.ResolveLanguageTable(u"Parts", name));
  EXPECT_EQ(name.ToUtf8(), "B");  // the empty entry takes no position
  const InfoTable german = Table(1031, {{u"Parts", u"A;B;C", u"LanguageDependentTables"}, {u"Parts", u"A;B;C;D", u"LanguageDependentTables"}});
  name = u"unchanged";
  EXPECT_TRUE(german.ResolveLanguageTable(u"Parts", name));  // only the first row counts, even too short
  EXPECT_EQ(name.ToUtf8(), "unchanged");
  EXPECT_FALSE(german.ResolveLanguageTable(u"Other", name));
}

TEST(InfoTable, LanguageColumns) {
  MrvString out;
  EXPECT_TRUE(Table(1036, {kPartsColumns}).FindLanguageColumn(u"PARTS", u"descr", out));
  EXPECT_EQ(out.ToUtf8(), "Descr_FR");
  EXPECT_TRUE(Table(1043, {kPartsColumns}).FindLanguageColumn(u"Parts", u"Name", out));
  EXPECT_EQ(out.ToUtf8(), "Name_NL");
  EXPECT_FALSE(Table(1031, {kPartsColumns}).FindLanguageColumn(u"Parts", u"Name", out));
  const InfoTable lowerMarker = Table(1036, {{u"Parts", u"Descr/unique;D_FR", u"LanguageDependent"},
                                             {u"Parts", u"Descr;-", u"LanguageDependent"}});
  EXPECT_TRUE(lowerMarker.FindLanguageColumn(u"Parts", u"Descr", out));  // the second row maps it
  EXPECT_EQ(out.ToUtf8(), "-");
  StringArray collected;
  Table(1031, {kPartsColumns, {u"Parts", u"X;-", u"LanguageDependent"}}).CollectLanguageColumns(u"Parts", collected);
  std::string names;
  for (const MrvString& n : collected) names += n.ToUtf8() + " ";
  EXPECT_EQ(names, "Name_FR Descr_FR Name_NL Descr_NL ");
}

}  // namespace
}  // namespace pelvar::update
