// Reading text files whole, whatever byte-order mark they carry.
#include "pelvar/mrv_file_access.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace pelvar {
namespace {

struct EncodingCase {
  const char* name;
  std::string bytes;
  const char16_t* mode;
  const char16_t* expected;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }


std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string out;
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

class FileEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(FileEncoding, GivesTheSameWideText) {
  testing_support::TempDir dir;
  const auto path = dir / "DatabaseConfiguration.xml";
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  MrvFileAccess file(MrvString::FromUtf8(path.string()), GetParam().mode);
  ASSERT_TRUE(file.IsOpen());
  MrvString text;
  file.ReadAll(text, static_cast<int>(file.Size()));
  EXPECT_EQ(text, MrvString(GetParam().expected));
}

const char16_t* const kText = u"<DataSource Name=\"MirelRules\"/>\nСталь";
INSTANTIATE_TEST_SUITE_P(
    Marks, FileEncoding,
    testing::Values(EncodingCase{"Ascii", "<a/>\n", u"r", u"<a/>\n"},
                    EncodingCase{"Utf8WithoutMark", "<DataSource Name=\"MirelRules\"/>\nСталь", u"r", kText},
                    EncodingCase{"Windows1251", "\xd1\xf2\xe0\xeb\xfc", u"r", u"Сталь"},
                    EncodingCase{"Utf8Mark", "\xEF\xBB\xBF<DataSource Name=\"MirelRules\"/>\nСталь", u"r", kText},
                    EncodingCase{"Utf16LittleEndian", "\xFF\xFE" + utf16(kText, false), u"r", kText},
                    EncodingCase{"Utf16BigEndian", "\xFE\xFF" + utf16(kText, true), u"r", kText},
                    EncodingCase{"TextModeJoinsCrLf", "a\r\nb\r\n", u"r", u"a\nb\n"},
                    EncodingCase{"Utf16TextModeJoinsCrLf", "\xFF\xFE" + utf16(u"a\r\nb", false), u"r", u"a\nb"},
                    EncodingCase{"BinaryModeKeepsCrLf", "a\r\nb", u"rb", u"a\r\nb"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(MrvFileAccess, MissingOrUnnamedFileIsNotOpen) {
  testing_support::TempDir dir;
  EXPECT_FALSE(MrvFileAccess(MrvString::FromUtf8((dir / "missing.xml").string()), u"r").IsOpen());
  EXPECT_FALSE(MrvFileAccess(MrvString(), u"r").IsOpen());
}

}  // namespace
}  // namespace pelvar
