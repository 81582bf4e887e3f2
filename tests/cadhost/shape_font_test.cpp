// AutoCAD's shape fonts in the CAD stand-in: the Greek shape fonts show Greek letters (the
// technical specification's delta), drawn with a free font that has them.
#include "cadhost/drawing_render.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(ShapeFonts, GreekFontsShowGreekLettersInAFontThatHasThem) {
  const struct {
    const char* text;
    const char* font;
    const char* shown;
  } cases[] = {
      {"d", "C:\\Program Files\\AutoCAD\\Fonts\\greeks.shx", "δ"},
      {"d", "/opt/acad/FONTS/GREEKC.SHX", "δ"},
      {"abgDW", "greeks.shx", "αβγΔΩ"},
      {"10 d", "txt.shx", "10 d"},
      {"d", "arial.ttf", "d"},
      {"d", "", "d"},
      {"%%p12.5", "txt.shx", "±12.5"},
      {"%%C20 %%%", "arial.ttf", "⌀20 %"},
      {"5%%d 100%", "", "5° 100%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cadhost::shownText(QString::fromUtf8(c.text), QString::fromUtf8(c.font)), QString::fromUtf8(c.shown)) << c.font;

  EXPECT_EQ(cadhost::standInFontFamily("greeks.shx"), "DejaVu Sans");
  EXPECT_EQ(cadhost::standInFontFamily("C:\\fonts\\TXT.SHX"), "DejaVu Sans");
  EXPECT_EQ(cadhost::standInFontFamily("arial.ttf"), "");
  ASSERT_TRUE(QFontDatabase::hasFamily("DejaVu Sans")) << "install fonts-dejavu-core";
  const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans")));
  EXPECT_TRUE(metrics.inFont(QChar(0x03B4)));  // δ
}
