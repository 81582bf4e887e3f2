// Record-string helpers and the cutting of handle lists into command-line chunks.
#include "tarsel/model/record_strings.h"

#include <gtest/gtest.h>

#include "tarsel/model/assembly_handles.h"

using namespace tarsel;

namespace {
const QString kSep = QStringLiteral("==");
}

TEST(RecordStrings, Fields) {
  EXPECT_EQ(GetField(QStringLiteral("a==b"), kSep, 1), QStringLiteral("a"));
  EXPECT_EQ(GetField(QStringLiteral("a==b"), kSep, 5), QStringLiteral("b"));
  EXPECT_EQ(GetFieldOr(QStringLiteral("a==b"), kSep, QStringLiteral("x"), 5), QStringLiteral("x"));
  EXPECT_EQ(GetFieldOr(QStringLiteral("a====c"), kSep, QStringLiteral("x"), 2), QString());
  QString field;
  EXPECT_EQ(GetNthField(1, QStringLiteral("a==b"), kSep, &field), 0);
  EXPECT_EQ(field, QStringLiteral("b"));
  EXPECT_NE(GetNthField(2, QStringLiteral("a==b"), kSep, &field), 0);
  EXPECT_EQ(FindNthPos(QStringLiteral("a==b==c"), kSep, 2), 5);
  EXPECT_EQ(FindNthPos(QStringLiteral("a==b"), kSep, 2), 0);
  EXPECT_EQ(GetField(QStringLiteral("Б01==2^#^3==end=="), QString::fromLatin1(kCounterSeparator), 2), QStringLiteral("3==end=="));
}

TEST(RecordStrings, Tags) {
  EXPECT_EQ(GetTagValue(QStringLiteral("L[12]W[3]"), QStringLiteral("W")), QStringLiteral("3"));
  EXPECT_EQ(GetTagValue(QStringLiteral("L[12]"), QStringLiteral("W"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(SetTagValue(QStringLiteral("L[12]"), QStringLiteral("W"), QStringLiteral("3")), QStringLiteral("L[12]W[3]"));
  EXPECT_EQ(SetTagValue(QStringLiteral("L[12]W[3]"), QStringLiteral("L"), QStringLiteral("7")), QStringLiteral("L[7]W[3]"));
  EXPECT_EQ(AddToTagValue(QStringLiteral("N[2]"), QStringLiteral("N"), 3), QStringLiteral("N[5]"));
  EXPECT_EQ(AddToTagValue(QStringLiteral("L[1]"), QStringLiteral("N"), 3), QStringLiteral("L[1]N[3]"));
}

TEST(RecordStrings, TextAndNumbers) {
  EXPECT_EQ(PadNumberSuffix(QStringLiteral("К12"), 4), QStringLiteral("К0012"));
  EXPECT_EQ(PadNumberSuffix(QStringLiteral("Б"), 3), QStringLiteral("Б000"));
  EXPECT_EQ(PadNumberSuffix(QStringLiteral("123456"), 5), QStringLiteral("123456"));
  EXPECT_EQ(FormatMass(0.00005), QString());
  EXPECT_EQ(FormatMass(-0.0001), QStringLiteral("-0.00"));
  EXPECT_EQ(FormatMass(12.345), QStringLiteral("12.35"));
  EXPECT_EQ(SteelStandardOfGrade(QStringLiteral("С245")), QStringLiteral("ГОСТ 27772-88*"));
  EXPECT_EQ(SteelStandardOfGrade(QStringLiteral("14Г2АФ-15")), QStringLiteral("ТУ14-105-465-82"));
  EXPECT_EQ(SteelStandardOfGrade(QStringLiteral("C245")), QString());  // Latin C
  QString text = QStringLiteral("00012");
  EXPECT_EQ(StripLeading(text, QLatin1Char('0')), 4);
  EXPECT_EQ(text, QStringLiteral("12"));
  EXPECT_EQ(PadLeft(text, QLatin1Char(' '), 5), 3);
  EXPECT_EQ(text, QStringLiteral("   12"));
  EXPECT_EQ(FindFormatMark(QStringLiteral("a@b@"), 3), 4);
  EXPECT_EQ(FindFormatMark(QStringLiteral("ab"), 1), 0);
}

TEST(AssemblyHandles, ChunksEndBeforeAColon) {
  QStringList handles;
  for (int i = 0; i < 30; ++i) handles << QStringLiteral("%1").arg(0x1A20 + i, 4, 16).toUpper();
  const QStringList chunks = chunkHandles(handles, 0);
  ASSERT_EQ(chunks.size(), 2);
  EXPECT_EQ(chunks.join(QLatin1Char(':')), handles.join(QLatin1Char(':')));
  for (const QString& chunk : chunks) {
    EXPECT_LE(chunk.size(), 100);
    EXPECT_FALSE(chunk.startsWith(QLatin1Char(':')) || chunk.endsWith(QLatin1Char(':')));
  }
  EXPECT_EQ(chunkHandles({QStringLiteral("1A")}, 100), QStringList{QStringLiteral("1A")});
  EXPECT_TRUE(chunkHandles({}, 100).isEmpty());
  // A handle longer than a chunk is a chunk of its own instead of a cut that is never found.
  EXPECT_EQ(chunkHandles({QStringLiteral("ABCDEFGH"), QStringLiteral("12")}, 4),
            (QStringList{QStringLiteral("ABCDEFGH"), QStringLiteral("12")}));
}
