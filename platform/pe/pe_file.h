// A bounds-checked reader of Windows PE files (programs and libraries): their resources,
// bitmaps among them, and the version resource. It never runs or maps anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::pe {

// A resource type or name: a number, or a text (compared ignoring ASCII case, as Windows does).
using ResourceId = std::variant<uint16_t, std::u16string>;

constexpr uint16_t kBitmapType = 2;   // RT_BITMAP
constexpr uint16_t kVersionType = 16;  // RT_VERSION

class PeFile {
 public:
  // nullopt when the file cannot be read or is no well-formed PE file; *error says why.
  static std::optional<PeFile> load(const std::filesystem::path& path, std::string* error = nullptr);
  static std::optional<PeFile> parse(std::vector<uint8_t> bytes, std::string* error = nullptr);

  // Resource types and the names of one type, in directory order.
  std::vector<ResourceId> resourceTypes() const;
  std::vector<ResourceId> resourceNames(const ResourceId& type) const;
  // The data of a resource (its first language); nullopt when absent or out of bounds.
  std::optional<std::vector<uint8_t>> resource(const ResourceId& type, const ResourceId& name) const;

  // A bitmap resource as the bytes of a .bmp file (the stored bitmap with its file header).
  std::optional<std::vector<uint8_t>> bitmapFile(const ResourceId& name) const;

  // A text of the version resource, e.g. versionString(u"040904b0", u"FileVersion").
  std::optional<std::u16string> versionString(std::u16string_view table, std::u16string_view key) const;

 private:
  struct Entry {
    ResourceId id;
    uint32_t offset;  // from the start of the resource section
    bool directory;
  };
  explicit PeFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool locateResources(std::string* error);
  std::optional<uint32_t> fileOffsetOfRva(uint32_t rva, uint32_t size) const;
  struct RawEntry {
    uint32_t name, target;
  };
  // The entries of a directory that lie within the resource data, at most 65536.
  std::size_t entryCount(uint32_t directory) const;
  RawEntry rawEntry(uint32_t directory, std::size_t index) const;
  std::optional<std::u16string> entryName(uint32_t name) const;
  std::vector<Entry> directoryEntries(uint32_t offset) const;
  std::optional<Entry> findEntry(uint32_t directory, const ResourceId& id) const;
  std::optional<Entry> firstEntry(uint32_t directory) const;  // its id is not read
  std::optional<std::vector<uint8_t>> languageData(uint32_t nameDirectory) const;

  std::vector<uint8_t> bytes_;
  struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
  };
  std::vector<Section> sections_;
  uint32_t resourceOffset_ = 0;  // file offset of the resource directory
  uint32_t resourceSize_ = 0;
  bool hasResources_ = false;
};

// "\StringFileInfo\040904b0\FileVersion" of a file; nullopt when the file, its version
// resource or that text is missing.
std::optional<std::u16string> fileVersion(const std::filesystem::path& path);
// The decimal number before the first "." of the file version; 0 when there is none.
int fileMajorVersion(const std::filesystem::path& path);
int majorVersionOf(std::u16string_view version);

}  // namespace platform::pe
