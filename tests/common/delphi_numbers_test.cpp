// Delphi number rules by table: FloatToStrF, FloatToStr, Format("%.*f") and StrToFloat.
#include <gtest/gtest.h>

#include <limits>

#include "common/vb.h"

namespace vb = common::vb;
using vb::Format;

namespace {

TEST(DelphiFloatToStrF, FormatsLikeDelphi) {
  const struct {
    double value;
    Format format;
    int precision;
    int digits;
    const char* expected;
  } cases[] = {
      {12.125, Format::Fixed, 15, 2, "12.13"},  // half away from zero on the decimal value
      {2.675, Format::Fixed, 15, 2, "2.67"},    // whose 18 digits are 2.67499999...
      {0.5, Format::Fixed, 15, 0, "1"},
      {-0.001, Format::Fixed, 15, 2, "0.00"},
      {3, Format::Fixed, 15, 3, "3.000"},
      {-1.5, Format::Fixed, 15, 1, "-1.5"},
      {1234567.891, Format::Number, 15, 2, "1,234,567.89"},
      {123, Format::Number, 15, 0, "123"},
      {1234567, Format::Fixed, 6, 1, "1.23457E6"},  // more integer digits than the precision
      {999999.4, Format::Fixed, 6, 1, "999999.0"},  // the precision counts every digit
      {1234.5678, Format::Fixed, 4, 2, "1235.00"},
      {1e20, Format::General, 15, 0, "1E20"},
      {1e15, Format::General, 15, 0, "1E15"},
      {123456789012345, Format::General, 15, 0, "123456789012345"},
      {1.5e-5, Format::General, 15, 0, "1.5E-5"},
      {1.5e-5, Format::General, 15, 2, "1.5E-05"},
      {0.0001, Format::General, 15, 0, "0.0001"},
      {0.1 + 0.2, Format::General, 15, 0, "0.3"},
      {123456.789, Format::General, 4, 0, "1.235E5"},
      {-12.5, Format::General, 15, 0, "-12.5"},
      {0, Format::General, 15, 0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), Format::General, 15, 0, "NAN"},
      {-std::numeric_limits<double>::infinity(), Format::Fixed, 15, 2, "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vb::floatToStrF(c.value, c.format, c.precision, c.digits), QString::fromLatin1(c.expected))
        << c.value << " " << static_cast<int>(c.format) << " " << c.precision << " " << c.digits;
}

TEST(DelphiFormat, FixedDecimalsAndFloatToStr) {
  EXPECT_EQ(vb::formatFixed(12.125, 2), "12.13");
  EXPECT_EQ(vb::formatFixed(2.5, 0), "3");
  EXPECT_EQ(vb::formatFixed(-1.005, 2), "-1.00");
  EXPECT_EQ(vb::formatFixed(1e-7, 3), "0.000");
  EXPECT_EQ(vb::formatFixed(1234.5, 1), "1234.5");
  EXPECT_EQ(vb::floatToStr(0.1 + 0.2), "0.3");
  EXPECT_EQ(vb::floatToStr(2.0 / 3.0), "0.666666666666667");
  EXPECT_EQ(vb::floatToStr(100), "100");
}

TEST(DelphiParseNumber, AcceptsOnlyAWholeNumberWithAPoint) {
  const struct {
    const char* text;
    double expected;
  } good[] = {{"1.5", 1.5}, {" 2.5 ", 2.5}, {"-3", -3}, {"+4", 4}, {"1e3", 1000}, {"1.5E-2", 0.015}, {".5", 0.5}, {"7.", 7}};
  for (const auto& c : good) {
    const auto v = vb::parseNumber(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.expected) << c.text;
  }
  for (const char* bad : {"", " ", "1,5", "abc", "1.5x", "1 000", "1e", "inf", "nan", "1e999", "0x10", "--1", "1-2", "+-1", "."})
    EXPECT_FALSE(vb::parseNumber(bad)) << bad;
}

}  // namespace
