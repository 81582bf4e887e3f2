// The registry of the sample: .reg pieces merged into one hive file per hive and view.
#include "samples/builder/registry_hives.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace samples {

namespace {

constexpr const char* kFirstLine = "Windows Registry Editor Version 5.00";

struct HiveFile {
  const char* name;  // folder below samples/registry and file below the registry root
  const char* root;  // the root key its sections must name
};
constexpr HiveFile kHives[] = {
    {"HKLM64", "HKEY_LOCAL_MACHINE"},
    {"HKLM32", "HKEY_LOCAL_MACHINE"},
    {"HKCU", "HKEY_CURRENT_USER"},
    {"HKCR", "HKEY_CLASSES_ROOT"},
};

// One value: its name in upper case ("@" for the default value) and its lines (hex data
// may continue over several lines ending in "\").
struct ValueLines {
  std::string name;
  std::vector<std::string> lines;
};

struct Section {
  std::string header;  // as the first piece wrote it, with its brackets
  std::vector<ValueLines> values;
};

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Keys compare ignoring case, as the registry does.
std::string keyOf(const std::string& header) { return upper(header.substr(1, header.size() - 2)); }

bool namesRoot(const std::string& header, const std::string& root) {
  const std::string key = keyOf(header);
  return key == root || key.rfind(root + "\\", 0) == 0;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The value name a line starts with, upper-cased; empty when the line names no value.
std::string valueNameOf(const std::string& line) {
  if (line.rfind("@=", 0) == 0) return "@";
  if (line.empty() || line[0] != '"') return {};
  std::string name;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) name.push_back(line[++i]);
    else if (line[i] == '"') return i + 1 < line.size() && line[i + 1] == '=' ? upper(name) : std::string();
    else name.push_back(line[i]);
  }
  return {};
}

// A later piece's value replaces an earlier one of the same name, as importing both would.
void addValueLine(Section& section, const std::string& line, const std::string& where) {
  auto& values = section.values;
  if (!values.empty() && !values.back().lines.back().empty() && values.back().lines.back().back() == '\\') {
    values.back().lines.push_back(line);
    return;
  }
  const std::string name = valueNameOf(line);
  if (name.empty()) throw std::runtime_error(where + "expected \"name\"=value or @=value");
  const auto same = std::find_if(values.begin(), values.end(), [&](const ValueLines& v) { return v.name == name; });
  if (same != values.end()) same->lines = {line};
  else values.push_back(ValueLines{name, {line}});
}

bool isBlank(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); });
}

void addPiece(const fs::path& piece, const HiveFile& hive, const Placeholders& placeholders,
              std::vector<Section>& sections) {
  std::string text = placeholders.expand(readFile(piece), true);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  const std::vector<std::string> lines = splitLines(text);
  std::size_t i = 0;
  while (i < lines.size() && isBlank(lines[i])) ++i;
  if (i == lines.size() || lines[i] != kFirstLine)
    throw std::runtime_error(piece.string() + ": the first line must be \"" + kFirstLine + "\"");
  Section* current = nullptr;  // refreshed after every insertion, which may move the sections
  for (++i; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto where = [&] { return piece.string() + ":" + std::to_string(i + 1) + ": "; };
    if (line.rfind('[', 0) == 0) {
      if (line.size() < 3 || line.back() != ']' || line[1] == '-')
        throw std::runtime_error(where() + "a key line must be [" + hive.root + "\\...]");
      if (!namesRoot(line, hive.root))
        throw std::runtime_error(where() + "the keys of " + hive.name + " lie below " + hive.root);
      const std::string key = keyOf(line);
      auto found = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return keyOf(s.header) == key; });
      if (found == sections.end()) {
        sections.push_back(Section{line, {}});
        found = sections.end() - 1;
      }
      current = &*found;
    } else if (isBlank(line) || line.rfind(';', 0) == 0) {
      continue;
    } else if (!current) {
      throw std::runtime_error(where() + "a value stands before the first key");
    } else {
      addValueLine(*current, line, where());
    }
  }
}

}  // namespace

void mergeRegistry(const fs::path& sourceRoot, const fs::path& registryRoot, const Placeholders& placeholders) {
  if (fs::is_directory(sourceRoot))
    for (const auto& entry : fs::directory_iterator(sourceRoot)) {
      const std::string name = entry.path().filename().string();
      if (std::none_of(std::begin(kHives), std::end(kHives), [&](const HiveFile& h) { return name == h.name; }))
        throw std::runtime_error(entry.path().string() + ": not a hive folder (HKLM64, HKLM32, HKCU or HKCR)");
    }
  fs::create_directories(registryRoot);
  for (const HiveFile& hive : kHives) {
    std::vector<fs::path> pieces;
    if (fs::is_directory(sourceRoot / hive.name))
      for (const auto& entry : fs::directory_iterator(sourceRoot / hive.name))
        if (entry.is_regular_file() && entry.path().extension() == ".reg") pieces.push_back(entry.path());
    std::sort(pieces.begin(), pieces.end());
    std::vector<Section> sections;
    for (const fs::path& piece : pieces) addPiece(piece, hive, placeholders, sections);

    std::string out = std::string(kFirstLine) + "\n";
    for (const Section& section : sections) {
      out += "\n" + section.header + "\n";
      for (const ValueLines& value : section.values)
        for (const std::string& line : value.lines) out += line + "\n";
    }
    const fs::path file = registryRoot / (std::string(hive.name) + ".reg");
    writeFile(file, out);
    // The user's hive is the user's alone, as the registry stand-in creates it.
    if (std::string_view(hive.name) == "HKCU")
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  }
}

}  // namespace samples
