// Windows-1251 codec against the C library's iconv, and the 8-bit line files.
#include "common/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <QFile>
#include <fstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace cp1251 = common::cp1251;
using testing_support::TempDir;

namespace {

// What the system's iconv makes of one byte, or 0 when it has no mapping.
char16_t iconvDecode(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char16_t out[2] = {0, 0};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1;
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0;
  return out[0];
}

TEST(Cp1251, EveryByteDecodesAsIconvDecodesIt) {
  iconv_t cd = iconv_open("UTF-16LE", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    const QString text = cp1251::decode(QByteArray(1, static_cast<char>(b)));
    ASSERT_EQ(text.size(), 1);
    const char16_t expected = iconvDecode(cd, static_cast<unsigned char>(b));
    if (expected != 0 || b == 0) {
      EXPECT_EQ(text[0].unicode(), expected) << "byte " << b;
    }
    // Every byte comes back unchanged.
    EXPECT_EQ(cp1251::encode(text), QByteArray(1, static_cast<char>(b))) << "byte " << b;
  }
  iconv_close(cd);
}

TEST(Cp1251, TextRoundTripsAndUnmappableBecomesQuestionMark) {
  const QString russian = QString::fromUtf8("Ведомость № 1 — «Ёлка» §");
  EXPECT_EQ(cp1251::decode(cp1251::encode(russian)), russian);
  EXPECT_EQ(cp1251::encode(QString::fromUtf8("Жx")), QByteArray("\xC6x"));
  EXPECT_EQ(cp1251::encode(QString::fromUtf8("中文é")), QByteArray("???"));
}

TEST(Cp1251, ReadsCrLfAndLfLinesAndWritesCrLf) {
  TempDir dir;
  const auto path = dir / "spec.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[ini2]\r\nname=\xC8\xE2\xE0\xED\nlast";
  }
  EXPECT_EQ(cp1251::readLines(path), (QStringList{"[ini2]", QString::fromUtf8("name=Иван"), "last"}));

  cp1251::writeLines(path, {QString::fromUtf8("а=1"), "", "b"});
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\xE0=1\r\n\r\nb\r\n"));
  EXPECT_EQ(cp1251::readLines(path), (QStringList{QString::fromUtf8("а=1"), "", "b"}));

  cp1251::writeText(path, QString::fromUtf8("ё"));
  EXPECT_EQ(cp1251::readLines(path), QStringList{QString::fromUtf8("ё")});
}

TEST(Cp1251, MissingFileOrFolderIsAnErrorNamingThePath) {
  TempDir dir;
  try {
    cp1251::readLines(dir / "absent.txt");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("absent.txt"), std::string::npos) << e.what();
  }
  EXPECT_THROW(cp1251::writeLines(dir / "no-folder" / "x.txt", {"a"}), std::runtime_error);
}

}  // namespace
