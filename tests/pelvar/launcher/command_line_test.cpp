// Command lines joined and split by the Windows rules give every argument back unchanged.
#include "pelvar/command_line.h"

#include <gtest/gtest.h>

namespace pelvar {
namespace {

std::vector<std::string> split(const char16_t* line) {
  std::vector<std::string> out;
  for (const MrvString& a : SplitCommandLine(line)) out.push_back(a.ToUtf8());
  return out;
}

TEST(CommandLine, SplitsByTheWindowsRules) {
  EXPECT_EQ(split(u"/nologo  -a\tb"), (std::vector<std::string>{"/nologo", "-a", "b"}));
  EXPECT_EQ(split(u"\"C:\\Program Files\\x.dwg\" /b"), (std::vector<std::string>{"C:\\Program Files\\x.dwg", "/b"}));
  EXPECT_EQ(split(u"a\\\\\"b c\" d\\e"), (std::vector<std::string>{"a\\b c", "d\\e"}));
  EXPECT_EQ(split(u"a\\\"b"), (std::vector<std::string>{"a\"b"}));
  EXPECT_EQ(split(u"\"\" x"), (std::vector<std::string>{"", "x"}));
  EXPECT_TRUE(split(u"  ").empty());
}

TEST(CommandLine, JoinAndSplitRoundTrip) {
  const std::vector<std::u16string> arguments = {u"plain", u"with blank", u"", u"quote\"inside", u"trailing\\",
                                                 u"dir with\\", u"$(rm -rf x); `y` | z", u"Сталь \"C25\"\\\\"};
  std::vector<MrvString> given;
  for (const auto& a : arguments) given.emplace_back(a);
  const std::vector<MrvString> back = SplitCommandLine(JoinCommandLine(given));
  ASSERT_EQ(back.size(), given.size());
  for (std::size_t i = 0; i < given.size(); ++i) EXPECT_EQ(back[i].ToUtf8(), given[i].ToUtf8()) << i;
}

}  // namespace
}  // namespace pelvar
