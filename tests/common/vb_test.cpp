// VB number rules by table: Val, Str$, CStr, CInt, CLng, Round and Format.
#include "common/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vb = common::vb;

namespace {

struct ValCase {
  const char* text;
  double expected;
};

TEST(VbVal, ReadsTheNumberTheTextBeginsWith) {
  const ValCase cases[] = {
      {"2457", 2457},
      {"  1615 198th Street N.E.", 1615198},  // blanks inside the digits are ignored
      {" 2 45 7", 2457},
      {"\t12\n3", 123},
      {"12\r3", 12},  // a carriage return is no blank to Val
      {"24 and 57", 24},
      {"1,000", 1},
      {"1.2.3", 1.2},
      {"-.5", -0.5},
      {"+3", 3},
      {"- 3", -3},
      {"1.5e3", 1500},
      {"1.5D3", 1500},
      {"2E-2", 0.02},
      {"1e", 1},
      {"1e+", 1},
      {"&HFFFF", -1},  // fits 16 bits: a signed 16-bit value
      {"&H7FFF", 32767},
      {"&h8000", -32768},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H1fz", 31},
      {"&O17", 15},
      {"&O18", 1},
      {"&H", 0},
      {"", 0},
      {"abc", 0},
      {"p07", 0},
      {".", 0},
      {"1e-400", 0},
      {"Ж12", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vb::val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(VbVal, OverflowIsAnError) {
  EXPECT_THROW(vb::val("1e400"), std::overflow_error);
  EXPECT_THROW(vb::val("&H100000000"), std::overflow_error);
}

struct TextCase {
  double value;
  const char* str;
  const char* cstr;
};

TEST(VbStr, WritesDoublesAsVbShowsThem) {
  const TextCase cases[] = {
      {0, " 0", "0"},
      {5, " 5", "5"},
      {-5, "-5", "-5"},
      {0.5, " .5", "0.5"},
      {-0.5, "-.5", "-0.5"},
      {12.25, " 12.25", "12.25"},
      {0.1 + 0.2, " .3", "0.3"},
      {-1234.5, "-1234.5", "-1234.5"},
      {123456789.123456789, " 123456789.123457", "123456789.123457"},
      {999999999999999, " 999999999999999", "999999999999999"},
      {1e15, " 1E+15", "1E+15"},
      {1e16, " 1E+16", "1E+16"},
      {-2.5e20, "-2.5E+20", "-2.5E+20"},
      {0.0001, " .0001", "0.0001"},
      {1.5e-5, " 1.5E-05", "1.5E-05"},
      {1e-100, " 1E-100", "1E-100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vb::str(c.value), QString::fromLatin1(c.str)) << c.value;
    EXPECT_EQ(vb::cstr(c.value), QString::fromLatin1(c.cstr)) << c.value;
  }
}

TEST(VbConversions, RoundHalfToEvenAndCheckTheRange) {
  const struct {
    double value;
    int expected;
  } cints[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768}};
  for (const auto& c : cints) EXPECT_EQ(vb::cint(c.value), c.expected) << c.value;
  for (double bad : {32767.5, -32768.6, 1e10, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(vb::cint(bad), std::overflow_error) << bad;

  EXPECT_EQ(vb::clng(2147483647.0), 2147483647L);
  EXPECT_EQ(vb::clng(-2147483648.5), -2147483648L);
  EXPECT_EQ(vb::clng(100000.5), 100000L);
  EXPECT_THROW(vb::clng(2147483647.5), std::overflow_error);
  EXPECT_THROW(vb::clng(std::numeric_limits<double>::infinity()), std::overflow_error);

  EXPECT_DOUBLE_EQ(vb::vbRound(2.5), 2);
  EXPECT_DOUBLE_EQ(vb::vbRound(3.5), 4);
  EXPECT_DOUBLE_EQ(vb::vbRound(1.25, 1), 1.2);
  EXPECT_DOUBLE_EQ(vb::vbRound(1.35, 1), 1.4);

  EXPECT_EQ(vb::True, -1);
  EXPECT_EQ(vb::toVbBool(true), -1);
  EXPECT_EQ(vb::toVbBool(false), 0);
}

TEST(VbFormat, NumberPatterns) {
  const struct {
    double value;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {2.5, "0", "3"},  // Format rounds half away from zero
      {-2.5, "0", "-3"},
      {1234.5, "0", "1235"},
      {0.05, "0.0", "0.1"},
      {999.96, "0.0", "1000.0"},
      {2.675, "0.00", "2.68"},  // on the 15-digit value, not the binary one
      {0.125, "0.00", "0.13"},
      {-0.001, "0.00", "0.00"},
      {7, "0.00", "7.00"},
      {12.3456, "0.000", "12.346"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {0, "#,##0.00", "0.00"},
      {999, "#,##0.00", "999.00"},
      {5.125, "0.###", "5.125"},
      {5.12351, "0.###", "5.124"},
      {5.1, "0.###", "5.1"},
      {5, "0.###", "5."},  // VB keeps the point when every decimal is optional
      {0.5, "#.##", ".5"},
      {1e20, "0", "100000000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vb::format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
        << c.value << " " << c.pattern;
  EXPECT_THROW(vb::format(1, "0%"), std::invalid_argument);
}

}  // namespace
