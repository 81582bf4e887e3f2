// The exchange file's lines: their format as a table of elements, the atomic writer and the
// reader the host's read command uses.
#include "transfer/core/exchange_file.h"

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <QFile>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

namespace transfer {
namespace {

QByteArray cp1251(const char* utf8) {
  // The test's texts are written in UTF-8; the file holds Windows-1251.
  QByteArray out;
  for (QChar c : QString::fromUtf8(utf8)) {
    const char16_t u = c.unicode();
    out.append(u < 0x80 ? char(u) : char(0xC0 + (u - 0x0410)));  // ASCII and А..я only
  }
  return out;
}

RodPlacement placement(std::array<double, 3> a, std::array<double, 3> b, int kind, double corner, int second,
                       std::array<double, 4> numbers) {
  return RodPlacement{a, b, kind, corner, second, numbers};
}

struct LineCase {
  const char* what;
  ExchangeLine line;
  QByteArray text;
};

TEST(ExchangeLine, FieldsAsTheHostReadsThem) {
  const LineCase cases[] = {
      {"a rod with its node list",
       {1, "I 20B1", "C245", 3, placement({0, 0, 0}, {6000, 0, 0}, 0, 90, 1, {150, 0, 150, 0})},
       "1 I 20B1 C245 3 0.000000000000 0.000000000000 0.000000000000 6000.000000000000 0.000000000000 "
       "0.000000000000 0 90.000000 1 150.000000 0.000000 150.000000 0.000000"},
      {"a rod without node list: four fields", {2, "L50x5", "C245", 1, std::nullopt}, "2 L50x5 C245 1"},
      {"Cyrillic names in Windows-1251, an empty second name kept as an empty field",
       {3, cp1251("Двутавр 20Б1"), "", 2, std::nullopt}, cp1251("3 Двутавр 20Б1  2")},
      {"numbers rounded as printf rounds them, a missing corner as -1",
       {4, "T", "S", -7, placement({123456.789, -1.5, 1e-13}, {-1e-13, 0.1, 2}, -1, 2.0000005, 0, {-0.0, 1, 2, 3})},
       "4 T S -7 123456.789000000004 -1.500000000000 0.000000000000 -0.000000000000 0.100000000000 "
       "2.000000000000 -1 2.000001 0 -0.000000 1.000000 2.000000 3.000000"},
      {"large whole numbers",
       {5, "T", "S", 0, placement({1e15, 123456789012345, -4000}, {1e20, 0, 0}, 0, 0, 0, {})},
       "5 T S 0 1000000000000000.000000000000 123456789012345.000000000000 -4000.000000000000 "
       "100000000000000000000.000000000000 0.000000000000 0.000000000000 0 0.000000 0 0.000000 0.000000 "
       "0.000000 0.000000"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(exchangeLineText(c.line), c.text) << c.what;
}

TEST(ExchangeLine, TextDoesNotDependOnTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  const QByteArray text = exchangeLineText({1, "A", "B", 0, placement({0.5, 0, 0}, {0, 0, 0}, 0, 0.25, 0, {})});
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(text.startsWith("1 A B 0 0.500000000000 ")) << text.constData();
}

// The line as printf writes it, the format the host's reader was made for.
QByteArray printfLineText(const ExchangeLine& l) {
  const RodPlacement& p = *l.placement;
  char text[8192];
  const int length = std::snprintf(
      text, sizeof text, "%d %s %s %d %.12f %.12f %.12f %.12f %.12f %.12f %d %f %d %f %f %f %f", l.number,
      l.firstName.constData(), l.secondName.constData(), l.firstInteger, p.firstNode[0], p.firstNode[1],
      p.firstNode[2], p.secondNode[0], p.secondNode[1], p.secondNode[2], p.cornerKind, p.cornerValue,
      p.secondInteger, p.numbers[0], p.numbers[1], p.numbers[2], p.numbers[3]);
  return QByteArray(text, length);
}

// Values of every kind the models hold and the ones where formatting goes wrong: any bit
// pattern (subnormals, huge, infinite, NaN), millimetre coordinates, whole numbers, halves of
// the last printed digit that round to even, and decimals ending one digit past the precision.
double randomValue(std::mt19937_64& random) {
  std::uniform_real_distribution<double> coordinate(-1e6, 1e6);
  std::uniform_int_distribution<long long> whole(-100000000, 100000000);
  switch (random() % 6) {
    case 0: return std::bit_cast<double>(std::uint64_t(random()));
    case 1: return coordinate(random);
    case 2: return double(whole(random));
    case 3: return std::ldexp(double(whole(random)), -int(random() % 64));
    case 4: return double(whole(random)) / std::pow(10.0, 7 + int(random() % 7));
    default: return std::ldexp(coordinate(random), int(random() % 200) - 100);
  }
}

TEST(ExchangeLine, NumbersAreWrittenDigitForDigitAsPrintfWritesThem) {
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 8000; ++i) {  // thirteen numbers a line: about 100,000 values
    RodPlacement p;
    p.cornerKind = int(random());
    p.secondInteger = int(random());
    for (double& v : p.firstNode) v = randomValue(random);
    for (double& v : p.secondNode) v = randomValue(random);
    p.cornerValue = randomValue(random);
    for (double& v : p.numbers) v = randomValue(random);
    const ExchangeLine line{i, "I20", "C245", int(random()), p};
    const QByteArray expected = printfLineText(line);
    ASSERT_EQ(exchangeLineText(line).toStdString(), expected.toStdString()) << "line " << i;
  }
}

TEST(ExchangeFileWriter, ReplacesTheOldFileOnlyWhenCommitted) {
  testing_support::TempDir dir;
  const QString path = QString::fromStdString((dir / "~kora11.txt").string());
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old\r\n");
  old.close();
  auto contents = [&] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };

  {
    ExchangeFileWriter abandoned(path);
    ASSERT_TRUE(abandoned.open(nullptr));
    ASSERT_TRUE(abandoned.write({1, "A", "B", 0, std::nullopt}, nullptr));
  }
  EXPECT_EQ(contents(), "old\r\n");

  ExchangeFileWriter writer(path);
  ASSERT_TRUE(writer.open(nullptr));
  ASSERT_TRUE(writer.write({1, "A", "B", 0, std::nullopt}, nullptr));
  ASSERT_TRUE(writer.write({2, "C D", "E", 5, std::nullopt}, nullptr));
  EXPECT_EQ(contents(), "old\r\n");
  ASSERT_TRUE(writer.commit(nullptr));
  EXPECT_EQ(contents(), "1 A B 0\r\n2 C D E 5\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

TEST(ExchangeFileWriter, RefusesALineLongerThan499CharactersAndAMissingFolder) {
  testing_support::TempDir dir;
  ExchangeFileWriter writer(QString::fromStdString((dir / "~kora11.txt").string()));
  ASSERT_TRUE(writer.open(nullptr));
  QString error;
  EXPECT_TRUE(writer.write({1, QByteArray(494, 'n'), "", 0, std::nullopt}, &error)) << "499 characters";
  EXPECT_FALSE(writer.write({2, QByteArray(495, 'n'), "", 0, std::nullopt}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("499"))) << error.toStdString();

  ExchangeFileWriter nowhere(QString::fromStdString((dir / "no-such-folder" / "~kora11.txt").string()));
  EXPECT_FALSE(nowhere.open(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("no-such-folder"))) << error.toStdString();
}

// A named pipe, or a link to one, in the exchange file's place: the reader and the writer
// refuse it at once with its name, and the writer leaves it where it is.
TEST(ExchangeFile, ANamedPipeIsRefusedAtOnce) {
  testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "~kora11.txt");
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    const QString path = QString::fromStdString(file.string());
    QString readError, writeError;
    EXPECT_TRUE(pipe.returnsAtOnce([&] { EXPECT_FALSE(readExchangeFile(path, &readError)); }));
    EXPECT_EQ(readError, QStringLiteral("Cannot read \"%1\": it is a named pipe, not a regular file").arg(path));
    EXPECT_TRUE(pipe.returnsAtOnce([&] {
      ExchangeFileWriter writer(path);
      EXPECT_FALSE(writer.open(&writeError));
    }));
    EXPECT_EQ(writeError, QStringLiteral("Не удалось создать файл \"%1\": это именованный канал, а не обычный файл").arg(path));
    EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
  }
}

TEST(ExchangeFileReader, ReadsBackWhatWasWritten) {
  testing_support::TempDir dir;
  const QString path = QString::fromStdString((dir / "~kora11.txt").string());
  const std::vector<ExchangeLine> lines = {
      {1, cp1251("Двутавр 20Б1"), "C245", 2, placement({1, 2, 3}, {4, 5, 6}, 0, 90, 1, {150, 0, 150, 0})},
      {2, "L50x5", "", 1, std::nullopt},
      {3, " lead", "S", -4, placement({-0.5, 0, 0}, {0, 0, 0}, -1, 0, 0, {})},
  };
  ExchangeFileWriter writer(path);
  ASSERT_TRUE(writer.open(nullptr));
  for (const auto& line : lines) ASSERT_TRUE(writer.write(line, nullptr));
  ASSERT_TRUE(writer.commit(nullptr));

  QString error;
  const auto read = readExchangeFile(path, &error);
  ASSERT_TRUE(read) << error.toStdString();
  EXPECT_EQ(*read, lines);
}

TEST(ExchangeFileReader, AcceptsLfAndNamesAMalformedLine) {
  testing_support::TempDir dir;
  const QString path = QString::fromStdString((dir / "~kora11.txt").string());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("1 A B 3\n2 A B x\n");
  file.close();
  QString error;
  EXPECT_FALSE(readExchangeFile(path, &error));
  EXPECT_TRUE(error.endsWith(QStringLiteral("line 2: the section's integer is not an integer"))) << error.toStdString();

  EXPECT_EQ(parseExchangeLine("7 A B 3", nullptr), (ExchangeLine{7, "A", "B", 3, std::nullopt}));
  EXPECT_FALSE(parseExchangeLine("1 A 3", nullptr));
  EXPECT_FALSE(readExchangeFile(path + "-missing", &error));
}

}  // namespace
}  // namespace transfer
