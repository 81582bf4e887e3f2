// The settings file: defaults, cp1251 bytes with CR LF on disk, the reader's rules and its
// answer to values that are not numbers.
#include "tarsel/model/settings_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/temp_dir.h"

using namespace tarsel;

namespace {

QByteArray fileBytes(const std::filesystem::path& p) {
  QFile f(QString::fromStdString(p.string()));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

void writeBytes(const std::filesystem::path& p, const QByteArray& bytes) {
  QFile f(QString::fromStdString(p.string()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(SettingsFile, DefaultsRoundTripAsCp1251WithCrLf) {
  testing_support::TempDir dir;
  const auto file = dir / "spec.ini";
  SettingsList list = defaultSettings(QStringLiteral("/win"));
  ASSERT_EQ(list.size(), 25);
  EXPECT_EQ(list[6], QStringLiteral("Font1=/win/fonts/arial.ttf"));
  EXPECT_EQ(list[11], QStringLiteral("[ini2]"));
  setSettingValue(list, QStringLiteral("flat"), QStringLiteral("Лист"));
  saveSettingsFile(file, list);

  const QByteArray bytes = fileBytes(file);
  // "massa=кг" in Windows-1251: к = 0xEA, г = 0xE3; every line ends with CR LF.
  EXPECT_TRUE(bytes.startsWith("precision=2\r\nmassa=\xEA\xE3\r\nprec1=2\r\n"));
  EXPECT_TRUE(bytes.contains("flat=\xCB\xE8\xF1\xF2\r\n"));
  EXPECT_TRUE(bytes.endsWith("sortkmname=1\r\n"));
  EXPECT_FALSE(bytes.contains("\n\n"));
  EXPECT_EQ(loadSettingsFile(file), list);

  const SettingsReadResult read = readSettingValues(loadSettingsFile(file));
  EXPECT_TRUE(read.problems.isEmpty());
  EXPECT_EQ(read.values.massUnit, QStringLiteral("кг"));
  EXPECT_EQ(read.values.platePrefix, QStringLiteral("Лист"));
  EXPECT_DOUBLE_EQ(read.values.fontSize1, 2.8);
  EXPECT_EQ(read.values.highlightColour, 16251858);
}

TEST(SettingsFile, ReaderRules) {
  struct Case {
    const char* what;
    QStringList lines;
    std::function<void(const SettingsReadResult&)> check;
  };
  const Case cases[] = {
      {"no flat line: empty plate prefix", {QStringLiteral("prec1=3")},
       [](const SettingsReadResult& r) {
         EXPECT_EQ(r.values.platePrefix, QString());
         EXPECT_EQ(r.values.prec1, 3);
       }},
      {"autokm empty counts as on, 0 as off", {QStringLiteral("autokm="), QStringLiteral("kmprac=0")},
       [](const SettingsReadResult& r) {
         EXPECT_TRUE(r.values.autoKm);
         EXPECT_FALSE(r.values.kmPrac);
         EXPECT_TRUE(r.values.autoKmd);  // missing: not "0"
       }},
      {"flags on only for exactly 1", {QStringLiteral("useMProle=2"), QStringLiteral("sortname=1"), QStringLiteral("HIGHLIGHT=1")},
       [](const SettingsReadResult& r) {
         EXPECT_FALSE(r.values.useMainPartRole);
         EXPECT_TRUE(r.values.sortByName);
         EXPECT_TRUE(r.values.highlightMarks);  // names ignore case
         EXPECT_FALSE(r.values.sortByKmMark);
       }},
      {"first five characters of massa and flat", {QStringLiteral("massa=тонн.м"), QStringLiteral("flat=_____x")},
       [](const SettingsReadResult& r) {
         EXPECT_EQ(r.values.massUnit, QStringLiteral("тонн."));
         EXPECT_EQ(r.values.platePrefix, QStringLiteral("_____"));
       }},
      {"prt=0 is handed on", {QStringLiteral("prt=0"), QStringLiteral("plt=1")},
       [](const SettingsReadResult& r) {
         EXPECT_EQ(r.values.prt, QStringLiteral("0"));
         EXPECT_EQ(r.values.plt, QStringLiteral("1"));
       }},
      {"a comma decimal is reported and the default used; the rest is still read",
       {QStringLiteral("FontSize1=2,8"), QStringLiteral("FontSize2=3.5"), QStringLiteral("hcolor=abc"), QStringLiteral("flat=_"),
        QStringLiteral("prec9=2")},
       [](const SettingsReadResult& r) {
         ASSERT_EQ(r.problems.size(), 2);
         EXPECT_TRUE(r.problems[0].contains(QStringLiteral("FontSize1=2,8")));
         EXPECT_TRUE(r.problems[0].contains(QStringLiteral("2.8")));
         EXPECT_TRUE(r.problems[1].contains(QStringLiteral("hcolor=abc")));
         EXPECT_DOUBLE_EQ(r.values.fontSize1, 2.8);
         EXPECT_DOUBLE_EQ(r.values.fontSize2, 3.5);
         EXPECT_EQ(r.values.highlightColour, 16251858);
         EXPECT_EQ(r.values.platePrefix, QStringLiteral("_"));
         EXPECT_EQ(r.values.prec9, 2);
       }},
      {"empty numbers keep their defaults quietly", {QStringLiteral("prec1="), QStringLiteral("weldproc= ")},
       [](const SettingsReadResult& r) {
         EXPECT_TRUE(r.problems.isEmpty());
         EXPECT_EQ(r.values.prec1, 2);
         EXPECT_DOUBLE_EQ(r.values.weldProc, 1.0);
       }},
      {"hex colour as Delphi writes it", {QStringLiteral("hcolor=$00DDFFFF")},
       [](const SettingsReadResult& r) { EXPECT_EQ(r.values.highlightColour, 0x00DDFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(readSettingValues(c.lines));
  }
}

TEST(SettingsFile, CorruptFileStillReads) {
  testing_support::TempDir dir;
  const auto file = dir / "spec.ini";
  // LF endings, a NUL byte, a line without "=", a stray cp1251 byte and no final line end.
  static const char bytes[] = "prec1=x\x00y\nmusor\nmassa=\xEA\xE3\xFF\nFontSize2=1e999\nflat=_";
  writeBytes(file, QByteArray(bytes, sizeof bytes - 1));
  const SettingsList list = loadSettingsFile(file);
  const SettingsReadResult r = readSettingValues(list);
  EXPECT_EQ(r.values.prec1, 2);
  EXPECT_EQ(r.values.massUnit, QStringLiteral("кгя"));
  EXPECT_DOUBLE_EQ(r.values.fontSize2, 2.0);
  EXPECT_EQ(r.values.platePrefix, QStringLiteral("_"));
  EXPECT_EQ(r.problems.size(), 2);
  EXPECT_THROW(loadSettingsFile(dir / "missing.ini"), std::runtime_error);
}
