// "DatabaseConfiguration.xml" as the launcher scans it, and the database names it serves.
#include <gtest/gtest.h>

#include <string>

#include "pelvar/update/database_names.h"

namespace pelvar::update {
namespace {

std::string Entries(const char16_t* text) {
  std::string out;
  for (const DataSource& e : ParseDatabaseConfiguration(text))
    out += e.platform.ToUtf8() + "/" + e.name.ToUtf8() + "=" + e.value.ToUtf8() + ";";
  return out;
}

TEST(DatabaseConfiguration, ScansSelfClosingDataSourcesInsideTheProductElement) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"<KelvianSteel>\n\t<DataSource Platform=\"x64\" Name=\"MirelRules\" Value=\"DBQ=a\" />\n</KelvianSteel>",
       "x64/MirelRules=DBQ=a;"},
      {u"<KelvianSteel><DataSource Value=\"v\" Name=\"N\" Platform=\"x86\"/></KelvianSteel>", "x86/N=v;"},
      {u"<KelvianSteel><DataSource Name=\"A\" Value=\"1\"/><DataSource Platform=\"x64\" Name=\"B\" Value=\"2\"/></KelvianSteel>",
       "x64/B=2;"},  // no Platform: skipped, the next still read
      {u"<KelvianSteel><!-- <DataSource Platform=\"x64\" Name=\"C\" Value=\"3\"/> --></KelvianSteel>", "x64/C=3;"},
      {u"<KelvianSteel><DataSource Platform=\"x64\" DisplayName=\"D\" Name=\"E\" Value=\"4\"/></KelvianSteel>", "x64/D=4;"},
      {u"</KelvianSteel><KelvianSteel><DataSource Platform=\"x64\" Name=\"F\" Value=\"5\"/>", ""},
      {u"<KelvianSteel><Other/><DataSource Platform=\"x64\" Name=\"G\" Value=\"6\"/></KelvianSteel>", "x64/G=6;"},
      {u"<DataSource Platform=\"x64\" Name=\"H\" Value=\"7\"/>", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Entries(text), expected) << MrvString(text).ToUtf8();
}

TEST(DatabaseConfiguration, SeventeenDatabasesInTheirFixedOrder) {
  ASSERT_EQ(DatabaseNameTable().size(), 17u);
  EXPECT_EQ(MrvString(DatabaseNameTable()[kProfilesDatabaseIndex]).ToUtf8(), "MirelProfiles2010");
  EXPECT_EQ(MrvString(DatabaseNameTable()[9]).ToUtf8(), "MirelCurrentProject");
  EXPECT_EQ(MrvString(DatabaseNameTable()[15]).ToUtf8(), "TesmoMapping2010");
}

}  // namespace
}  // namespace pelvar::update
