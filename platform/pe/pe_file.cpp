// PE file reading: headers, sections, the resource directory tree and the version resource.
#include "platform/pe/pe_file.h"

#include "common/read_file.h"

#include <algorithm>

namespace platform::pe {

namespace {

constexpr int kResourceDirectoryIndex = 2;
constexpr std::size_t kMaxEntriesPerDirectory = 65536;
// Name units a directory walk reads at most: far above any real file, far below what a crafted
// one could make a reader build (65,536 names of 65,535 units).
constexpr std::size_t kMostNameUnitsPerWalk = std::size_t(1) << 20;

// Little-endian reads that fail instead of running past the end.
struct Bytes {
  const std::vector<uint8_t>& data;
  bool fits(uint64_t offset, uint64_t size) const { return offset <= data.size() && size <= data.size() - offset; }
  std::optional<uint16_t> u16(uint64_t offset) const {
    if (!fits(offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
  }
  std::optional<uint32_t> u32(uint64_t offset) const {
    if (!fits(offset, 4)) return std::nullopt;
    return static_cast<uint32_t>(data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 |
                                 static_cast<uint32_t>(data[offset + 3]) << 24);
  }
};

bool fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

// One node of a version resource: length, value length, type, key, then value and children.
struct VersionNode {
  std::size_t begin, end;  // the node within the resource data
  std::u16string key;
  std::size_t valueBegin, valueEnd, childrenBegin;
};

std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t(3); }

std::optional<VersionNode> readVersionNode(const std::vector<uint8_t>& data, std::size_t begin, std::size_t limit) {
  const Bytes b{data};
  const auto length = b.u16(begin), valueLength = b.u16(begin + 2), type = b.u16(begin + 4);
  if (!length || !valueLength || !type || *length < 6 || begin + *length > limit) return std::nullopt;
  VersionNode node{begin, begin + *length, {}, 0, 0, 0};
  std::size_t at = begin + 6;
  for (;; at += 2) {
    const auto unit = b.u16(at);
    if (!unit || at + 2 > node.end) return std::nullopt;
    if (*unit == 0) break;
    node.key.push_back(static_cast<char16_t>(*unit));
  }
  node.valueBegin = std::min(align4(at + 2), node.end);
  const std::size_t valueBytes = *type == 1 ? std::size_t(*valueLength) * 2 : *valueLength;
  node.valueEnd = std::min(node.valueBegin + valueBytes, node.end);
  node.childrenBegin = std::min(align4(node.valueEnd), node.end);
  return node;
}

std::optional<VersionNode> findVersionChild(const std::vector<uint8_t>& data, const VersionNode& parent,
                                            std::u16string_view key) {
  for (std::size_t at = parent.childrenBegin; at + 6 <= parent.end;) {
    const auto child = readVersionNode(data, at, parent.end);
    if (!child) return std::nullopt;
    if (equalIgnoringCase(child->key, key)) return child;
    at = align4(child->end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PeFile> PeFile::load(const std::filesystem::path& path, std::string* error) {
  common::ReadFailure failure;
  const std::optional<QByteArray> read = common::readRegularFile(path, &failure);
  if (!read) {
    if (error) *error = "cannot open " + path.string() + ": " + failure.reason().toStdString();
    return std::nullopt;
  }
  auto file = parse(std::vector<uint8_t>(read->begin(), read->end()), error);
  if (!file && error) *error = path.string() + ": " + *error;
  return file;
}

std::optional<PeFile> PeFile::parse(std::vector<uint8_t> bytes, std::string* error) {
  PeFile file(std::move(bytes));
  if (!file.locateResources(error)) return std::nullopt;
  return file;
}

bool PeFile::locateResources(std::string* error) {
  const Bytes b{bytes_};
  if (!b.fits(0, 64) || bytes_[0] != 'M' || bytes_[1] != 'Z') return fail(error, "not a PE file (no MZ header)");
  const uint32_t pe = *b.u32(0x3C);
  if (!b.fits(pe, 24) || bytes_[pe] != 'P' || bytes_[pe + 1] != 'E' || bytes_[pe + 2] || bytes_[pe + 3])
    return fail(error, "not a PE file (no PE signature)");
  const uint16_t sectionCount = *b.u16(pe + 6);
  const uint16_t optionalSize = *b.u16(pe + 20);
  const uint64_t optional = uint64_t(pe) + 24;
  const auto magic = b.u16(optional);
  if (!magic || (*magic != 0x10b && *magic != 0x20b)) return fail(error, "unknown optional header");
  const uint64_t countAt = optional + (*magic == 0x20b ? 108 : 92);
  const auto directoryCount = b.u32(countAt);
  if (!directoryCount || countAt + 4 > optional + optionalSize) return fail(error, "truncated optional header");

  const uint64_t sectionTable = optional + optionalSize;
  if (!b.fits(sectionTable, uint64_t(sectionCount) * 40)) return fail(error, "truncated section table");
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t s = sectionTable + uint64_t(i) * 40;
    sections_.push_back({*b.u32(s + 12), *b.u32(s + 8), *b.u32(s + 20), *b.u32(s + 16)});
  }

  if (*directoryCount <= kResourceDirectoryIndex) return true;  // no resources at all
  const uint64_t resourceEntry = countAt + 4 + kResourceDirectoryIndex * 8;
  if (resourceEntry + 8 > optional + optionalSize) return fail(error, "truncated data directories");
  const uint32_t rva = *b.u32(resourceEntry), size = *b.u32(resourceEntry + 4);
  if (rva == 0 || size == 0) return true;
  const auto offset = fileOffsetOfRva(rva, size);
  if (!offset) return fail(error, "resource directory outside the file");
  resourceOffset_ = *offset;
  resourceSize_ = size;
  hasResources_ = true;
  return true;
}

std::optional<uint32_t> PeFile::fileOffsetOfRva(uint32_t rva, uint32_t size) const {
  for (const Section& s : sections_) {
    const uint64_t extent = std::max(s.virtualSize, s.rawSize);
    if (rva < s.virtualAddress || uint64_t(rva) + size > uint64_t(s.virtualAddress) + extent) continue;
    const uint64_t delta = rva - s.virtualAddress;
    if (delta + size > s.rawSize || !Bytes{bytes_}.fits(uint64_t(s.rawOffset) + delta, size)) return std::nullopt;
    return static_cast<uint32_t>(s.rawOffset + delta);
  }
  return std::nullopt;
}

std::size_t PeFile::entryCount(uint32_t directory) const {
  if (!hasResources_ || directory + 16ull > resourceSize_) return 0;
  const Bytes b{bytes_};
  const uint64_t at = uint64_t(resourceOffset_) + directory;
  const std::size_t count = std::size_t(*b.u16(at + 12)) + *b.u16(at + 14);
  // Entries past the end of the resource data are not there.
  const std::size_t room = (resourceSize_ - directory - 16) / 8;
  return std::min({count, room, kMaxEntriesPerDirectory});
}

PeFile::RawEntry PeFile::rawEntry(uint32_t directory, std::size_t index) const {
  const Bytes b{bytes_};
  const uint64_t e = uint64_t(resourceOffset_) + directory + 16 + index * 8;
  return {*b.u32(e), *b.u32(e + 4)};
}

std::optional<std::u16string> PeFile::entryName(uint32_t name) const {
  const Bytes b{bytes_};
  const uint64_t text = uint64_t(resourceOffset_) + (name & 0x7FFFFFFFu);
  const auto length = b.u16(text);
  if (!length || (name & 0x7FFFFFFFu) + 2ull + *length * 2ull > resourceSize_) return std::nullopt;
  std::u16string label;
  label.reserve(*length);
  for (uint16_t k = 0; k < *length; ++k) label.push_back(static_cast<char16_t>(*b.u16(text + 2 + k * 2)));
  return label;
}

std::vector<PeFile::Entry> PeFile::directoryEntries(uint32_t offset) const {
  std::vector<Entry> entries;
  const std::size_t count = entryCount(offset);
  std::size_t nameUnits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const RawEntry raw = rawEntry(offset, i);
    ResourceId id = static_cast<uint16_t>(raw.name & 0xFFFF);
    if (raw.name & 0x80000000u) {
      const auto length = Bytes{bytes_}.u16(uint64_t(resourceOffset_) + (raw.name & 0x7FFFFFFFu));
      if (!length || (nameUnits += *length) > kMostNameUnitsPerWalk) break;
      auto label = entryName(raw.name);
      if (!label) continue;
      id = std::move(*label);
    }
    entries.push_back({id, raw.target & 0x7FFFFFFFu, (raw.target & 0x80000000u) != 0});
  }
  return entries;
}

// Builds no names it does not need: a number is compared with the numbered entries only, a
// name only with the named entries of its length, unit by unit.
std::optional<PeFile::Entry> PeFile::findEntry(uint32_t directory, const ResourceId& id) const {
  const std::size_t count = entryCount(directory);
  const auto* number = std::get_if<uint16_t>(&id);
  const Bytes b{bytes_};
  std::size_t nameUnits = 0;
  for (std::size_t i = 0; i < count && nameUnits <= kMostNameUnitsPerWalk; ++i) {
    const RawEntry raw = rawEntry(directory, i);
    const bool named = (raw.name & 0x80000000u) != 0;
    if (number) {
      if (named || (raw.name & 0xFFFF) != *number) continue;
    } else {
      const std::u16string& wanted = std::get<std::u16string>(id);
      const uint64_t text = uint64_t(resourceOffset_) + (raw.name & 0x7FFFFFFFu);
      const auto length = b.u16(text);
      if (!named || !length || *length != wanted.size() ||
          (raw.name & 0x7FFFFFFFu) + 2ull + *length * 2ull > resourceSize_)
        continue;
      nameUnits += *length;
      bool same = true;
      for (uint16_t k = 0; same && k < *length; ++k) same = upper(static_cast<char16_t>(*b.u16(text + 2 + k * 2))) == upper(wanted[k]);
      if (!same) continue;
    }
    return Entry{id, raw.target & 0x7FFFFFFFu, (raw.target & 0x80000000u) != 0};
  }
  return std::nullopt;
}

std::optional<PeFile::Entry> PeFile::firstEntry(uint32_t directory) const {
  if (entryCount(directory) == 0) return std::nullopt;
  const RawEntry raw = rawEntry(directory, 0);
  return Entry{static_cast<uint16_t>(0), raw.target & 0x7FFFFFFFu, (raw.target & 0x80000000u) != 0};
}

std::vector<ResourceId> PeFile::resourceTypes() const {
  std::vector<ResourceId> ids;
  for (const Entry& e : directoryEntries(0)) ids.push_back(e.id);
  return ids;
}

std::vector<ResourceId> PeFile::resourceNames(const ResourceId& type) const {
  std::vector<ResourceId> ids;
  const auto typeEntry = findEntry(0, type);
  if (!typeEntry || !typeEntry->directory || typeEntry->offset == 0) return ids;
  for (const Entry& e : directoryEntries(typeEntry->offset)) ids.push_back(e.id);
  return ids;
}

std::optional<std::vector<uint8_t>> PeFile::resource(const ResourceId& type, const ResourceId& name) const {
  const auto typeEntry = findEntry(0, type);
  if (!typeEntry || !typeEntry->directory || typeEntry->offset == 0) return std::nullopt;
  const auto nameEntry = findEntry(typeEntry->offset, name);
  if (!nameEntry || !nameEntry->directory) return std::nullopt;
  return languageData(nameEntry->offset);
}

// Directories always lie below their parent here (type, name, language), so a loop in a damaged
// file cannot make a walk go on forever: it takes exactly three steps.
std::optional<std::vector<uint8_t>> PeFile::languageData(uint32_t nameDirectory) const {
  const auto language = firstEntry(nameDirectory);
  if (!language || language->directory) return std::nullopt;
  const Bytes b{bytes_};
  const uint32_t dataEntry = language->offset;
  if (dataEntry + 16ull > resourceSize_) return std::nullopt;
  const uint32_t rva = *b.u32(uint64_t(resourceOffset_) + dataEntry);
  const uint32_t size = *b.u32(uint64_t(resourceOffset_) + dataEntry + 4);
  const auto offset = fileOffsetOfRva(rva, size);
  if (!offset) return std::nullopt;
  return std::vector<uint8_t>(bytes_.begin() + *offset, bytes_.begin() + *offset + size);
}

std::optional<std::vector<uint8_t>> PeFile::bitmapFile(const ResourceId& name) const {
  const auto dib = resource(kBitmapType, name);
  if (!dib) return std::nullopt;
  const Bytes b{*dib};
  if (!b.fits(0, 16)) return std::nullopt;
  // The pixels follow the header and the colour table; the file header has to say where.
  const uint32_t headerSize = *b.u32(0);
  uint32_t colours = 0;
  if (headerSize >= 40) {
    const uint16_t bitCount = *b.u16(14);
    const auto used = b.u32(32);
    const uint32_t compression = b.u32(16).value_or(0);
    colours = used && *used ? *used : (bitCount <= 8 ? 1u << bitCount : 0);
    if (compression == 3 && headerSize == 40) colours += 3;  // BI_BITFIELDS masks
    colours *= 4;
  } else if (headerSize == 12) {
    const uint16_t bitCount = *b.u16(10);
    colours = bitCount <= 8 ? (1u << bitCount) * 3 : 0;
  } else {
    return std::nullopt;
  }
  const uint32_t fileSize = static_cast<uint32_t>(dib->size()) + 14;
  const uint32_t pixels = 14 + headerSize + colours;
  std::vector<uint8_t> file = {'B', 'M'};
  for (uint32_t v : {fileSize, 0u, pixels})
    for (int k = 0; k < 4; ++k) file.push_back(static_cast<uint8_t>(v >> (8 * k)));
  file.insert(file.end(), dib->begin(), dib->end());
  return file;
}

std::optional<std::u16string> PeFile::versionString(std::u16string_view table, std::u16string_view key) const {
  // The version resource is number 1 by convention; take whichever one comes first, without
  // reading the names of the others.
  const auto typeEntry = findEntry(0, kVersionType);
  if (!typeEntry || !typeEntry->directory || typeEntry->offset == 0) return std::nullopt;
  const auto first = firstEntry(typeEntry->offset);
  if (!first || !first->directory) return std::nullopt;
  const auto data = languageData(first->offset);
  if (!data) return std::nullopt;
  const auto root = readVersionNode(*data, 0, data->size());
  if (!root) return std::nullopt;
  const auto stringInfo = findVersionChild(*data, *root, u"StringFileInfo");
  if (!stringInfo) return std::nullopt;
  const auto stringTable = findVersionChild(*data, *stringInfo, table);
  if (!stringTable) return std::nullopt;
  const auto entry = findVersionChild(*data, *stringTable, key);
  if (!entry) return std::nullopt;
  std::u16string text;
  for (std::size_t at = entry->valueBegin; at + 2 <= entry->valueEnd; at += 2) {
    const char16_t unit = static_cast<char16_t>((*data)[at] | (*data)[at + 1] << 8);
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

std::optional<std::u16string> fileVersion(const std::filesystem::path& path) {
  const auto file = PeFile::load(path);
  if (!file) return std::nullopt;
  return file->versionString(u"040904b0", u"FileVersion");
}

int majorVersionOf(std::u16string_view version) {
  std::size_t i = 0;
  while (i < version.size() && version[i] == u' ') ++i;
  int major = 0;
  for (; i < version.size() && version[i] >= u'0' && version[i] <= u'9' && major < 100000000; ++i)
    major = major * 10 + (version[i] - u'0');
  return major;
}

int fileMajorVersion(const std::filesystem::path& path) {
  const auto version = fileVersion(path);
  return version ? majorVersionOf(*version) : 0;
}

}  // namespace platform::pe
