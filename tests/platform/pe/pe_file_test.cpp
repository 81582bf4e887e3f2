// The PE reader on MinGW-made fixtures (32 and 64 bit), and on damaged copies of them.
#include "platform/pe/pe_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/named_pipe.h"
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

// A library file the user names may be a named pipe, or a link to one: refused at once.
TEST(PeFile, RefusesANamedPipeAtOnce) {
  const testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "JointLibrary.dll");
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    std::string error = "not told";
    EXPECT_TRUE(pipe.returnsAtOnce([&] { EXPECT_FALSE(PeFile::load(file, &error)); }));
    EXPECT_EQ(error, "cannot open " + file.string() + ": it is a named pipe, not a regular file");
  }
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

// Little-endian writing into a byte buffer that grows as needed.
struct Writer {
  std::vector<uint8_t> bytes;
  void u16(std::size_t at, uint32_t v) { put(at, v, 2); }
  void u32(std::size_t at, uint32_t v) { put(at, v, 4); }
  void put(std::size_t at, uint32_t v, int n) {
    if (bytes.size() < at + n) bytes.resize(at + n, 0);
    for (int k = 0; k < n; ++k) bytes[at + k] = static_cast<uint8_t>(v >> 8 * k);
  }
};

// A version resource node: header, key, value (text units), children; lengths filled in.
std::vector<uint8_t> versionNode(std::u16string_view key, std::u16string_view value,
                                 const std::vector<std::vector<uint8_t>>& children) {
  Writer w;
  std::size_t at = 6;
  for (char16_t c : key) w.u16(at, c), at += 2;
  w.u16(at, 0), at += 2;
  at = (at + 3) & ~std::size_t(3);
  for (char16_t c : value) w.u16(at, c), at += 2;
  if (!value.empty()) w.u16(at, 0), at += 2;
  for (const auto& child : children) {
    at = (at + 3) & ~std::size_t(3);
    w.bytes.resize(at);
    w.bytes.insert(w.bytes.end(), child.begin(), child.end());
    at = w.bytes.size();
  }
  w.bytes.resize(at);
  w.u16(0, static_cast<uint32_t>(at));
  w.u16(2, value.empty() ? 0 : static_cast<uint32_t>(value.size() + 1));
  w.u16(4, 1);
  return w.bytes;
}

// A 64-bit PE file whose resource root holds 65,535 named types, each name 65,535 units long,
// before the version type: a file made to stall a reader that builds every name.
std::vector<uint8_t> manyLongNamesBeforeTheVersion() {
  constexpr uint32_t kSection = 0x400, kRva = 0x1000, kNamed = 65535, kNameLength = 65535;
  Writer w;
  w.bytes = {'M', 'Z'};
  w.u32(0x3C, 0x40);
  w.u32(0x40, 0x00004550);               // "PE\0\0"
  w.u16(0x40 + 6, 1);                   // one section
  w.u16(0x40 + 20, 0xF0);               // optional header size
  const std::size_t optional = 0x58;
  w.u16(optional, 0x20b);
  w.u32(optional + 108, 16);            // data directories
  const std::size_t sectionTable = optional + 0xF0;

  // The resource section, offsets from its start.
  const uint32_t names = 16 + (kNamed + 1) * 8, typeDir = names + 2 + kNameLength * 2;
  const uint32_t languageDir = typeDir + 24, dataEntry = languageDir + 24, data = dataEntry + 16;
  const auto version = versionNode(u"VS_VERSION_INFO", u"", {versionNode(u"StringFileInfo", u"",
      {versionNode(u"040904b0", u"", {versionNode(u"FileVersion", u"7.1.0.0", {})})})});
  const uint32_t size = data + static_cast<uint32_t>(version.size());
  w.u16(kSection + 12, kNamed);
  w.u16(kSection + 14, 1);
  for (uint32_t i = 0; i < kNamed; ++i) {
    w.u32(kSection + 16 + i * 8, 0x80000000u | names);
    w.u32(kSection + 16 + i * 8 + 4, 0x80000000u | typeDir);
  }
  w.u32(kSection + 16 + kNamed * 8, platform::pe::kVersionType);
  w.u32(kSection + 16 + kNamed * 8 + 4, 0x80000000u | typeDir);
  w.u16(kSection + names, kNameLength);
  for (uint32_t k = 0; k < kNameLength; ++k) w.u16(kSection + names + 2 + k * 2, 'A');
  w.u16(kSection + typeDir + 14, 1);
  w.u32(kSection + typeDir + 16, 1);
  w.u32(kSection + typeDir + 20, 0x80000000u | languageDir);
  w.u16(kSection + languageDir + 14, 1);
  w.u32(kSection + languageDir + 16, 0x409);
  w.u32(kSection + languageDir + 20, dataEntry);
  w.u32(kSection + dataEntry, kRva + data);
  w.u32(kSection + dataEntry + 4, static_cast<uint32_t>(version.size()));
  w.bytes.resize(kSection + data);
  w.bytes.insert(w.bytes.end(), version.begin(), version.end());

  w.u32(optional + 112 + 2 * 8, kRva);  // the resource directory entry
  w.u32(optional + 112 + 2 * 8 + 4, size);
  w.u32(sectionTable + 8, size);        // virtual size
  w.u32(sectionTable + 12, kRva);
  w.u32(sectionTable + 16, size);       // raw size
  w.u32(sectionTable + 20, kSection);
  return w.bytes;
}

// The version is found without building the names of the entries before it (before, this
// read took minutes and gigabytes).
TEST(PeFile, VersionLookUpDoesNotWalkEveryResourceName) {
  std::string error;
  const auto file = PeFile::parse(manyLongNamesBeforeTheVersion(), &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->versionString(u"040904b0", u"FileVersion"), u"7.1.0.0");
  EXPECT_FALSE(file->resource(uint16_t{2}, uint16_t{1}));
  EXPECT_FALSE(file->resource(std::u16string(u"AAA"), uint16_t{1}));
  EXPECT_FALSE(file->resource(std::u16string(65535, u'B'), uint16_t{1}));  // bounded, not 4 G comparisons
  EXPECT_LE(file->resourceTypes().size(), 20u);
}

}  // namespace
