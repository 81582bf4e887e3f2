// The PE reader on MinGW-made fixtures (32 and 64 bit), and on damaged copies of them.
#include "platform/pe/pe_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

using platform::pe::PeFile;
using platform::pe::ResourceId;

std::filesystem::path fixture(const char* name) {
  return testing_support::sourceDir() / "tests/platform/pe/fixtures" / name;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The .bmp file the fixture script embeds: 24-bit, bottom-up, rows padded to 4 bytes.
std::vector<uint8_t> expectedBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> row;
  for (int x = 0; x < w; ++x) row.insert(row.end(), {b, g, r});
  row.resize((row.size() + 3) / 4 * 4, 0);
  const uint32_t pixels = static_cast<uint32_t>(row.size()) * h;
  std::vector<uint8_t> out = {'B', 'M'};
  auto put32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> 8 * k)); };
  auto put16 = [&](uint16_t v) { out.push_back(v & 0xFF); out.push_back(v >> 8); };
  put32(54 + pixels); put32(0); put32(54);
  put32(40); put32(w); put32(h); put16(1); put16(24); put32(0); put32(pixels); put32(2835); put32(2835); put32(0); put32(0);
  for (int y = 0; y < h; ++y) out.insert(out.end(), row.begin(), row.end());
  return out;
}

class PeFixture : public testing::TestWithParam<const char*> {};

TEST_P(PeFixture, ReadsVersionAndBitmapsByNumberAndName) {
  std::string error;
  const auto file = PeFile::load(fixture(GetParam()), &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->versionString(u"040904b0", u"FileVersion"), u"13.0.2.1");
  EXPECT_EQ(file->versionString(u"040904B0", u"ProductName"), u"KelvianSteel");
  EXPECT_FALSE(file->versionString(u"041904e3", u"FileVersion"));
  EXPECT_FALSE(file->versionString(u"040904b0", u"NoSuchKey"));

  const auto names = file->resourceNames(platform::pe::kBitmapType);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], ResourceId(std::u16string(u"JOINT_A")));  // named entries come first
  EXPECT_EQ(names[1], ResourceId(uint16_t{101}));
  EXPECT_EQ(file->bitmapFile(uint16_t{101}), expectedBmp(4, 3, 255, 0, 0));
  EXPECT_EQ(file->bitmapFile(std::u16string(u"joint_a")), expectedBmp(2, 2, 0, 0, 255));
  EXPECT_FALSE(file->bitmapFile(uint16_t{102}));
  EXPECT_EQ(platform::pe::fileMajorVersion(fixture(GetParam())), 13);
}

INSTANTIATE_TEST_SUITE_P(Bitness, PeFixture, testing::Values("version64.dll", "version32.dll"));

TEST(PeFile, FileWithoutVersionResourceHasMajorVersionZero) {
  EXPECT_FALSE(platform::pe::fileVersion(fixture("bitmaps-only.dll")));
  EXPECT_EQ(platform::pe::fileMajorVersion(fixture("bitmaps-only.dll")), 0);
  EXPECT_EQ(platform::pe::fileMajorVersion(fixture("missing.dll")), 0);
  EXPECT_TRUE(PeFile::load(fixture("bitmaps-only.dll"))->bitmapFile(uint16_t{101}));
}

TEST(PeFile, MajorVersionIsTheNumberBeforeTheFirstDot) {
  EXPECT_EQ(platform::pe::majorVersionOf(u"12.5.0.1"), 12);
  EXPECT_EQ(platform::pe::majorVersionOf(u"13, 0, 2, 1"), 13);
  EXPECT_EQ(platform::pe::majorVersionOf(u""), 0);
  EXPECT_EQ(platform::pe::majorVersionOf(u"x.1"), 0);
}

TEST(PeFile, RefusesFilesThatAreNoPeFiles) {
  std::string error;
  EXPECT_FALSE(PeFile::parse({'M', 'Z'}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(PeFile::parse(std::vector<uint8_t>(4096, 0x41), &error));
  EXPECT_FALSE(PeFile::load(fixture("README.md"), &error));
  EXPECT_NE(error.find("README.md"), std::string::npos);
}

// Every truncation and a sweep of corrupted bytes must end in a clean answer, never a read
// past the data.
TEST(PeFile, DamagedCopiesNeverReadOutOfBounds) {
  const std::vector<uint8_t> good = readBytes(fixture("version64.dll"));
  for (std::size_t size = 0; size < good.size(); size += 7) {
    const auto file = PeFile::parse(std::vector<uint8_t>(good.begin(), good.begin() + size));
    if (file) {
      file->versionString(u"040904b0", u"FileVersion");
      file->bitmapFile(uint16_t{101});
    }
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0xFF;
    if (const auto file = PeFile::parse(std::move(bad))) {
      for (const ResourceId& type : file->resourceTypes())
        for (const ResourceId& name : file->resourceNames(type)) file->resource(type, name);
      file->versionString(u"040904b0", u"FileVersion");
      file->bitmapFile(std::u16string(u"JOINT_A"));
    }
  }
}

}  // namespace
