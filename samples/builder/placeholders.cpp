// Placeholders of the sample sources and the trees copied with them.
#include "samples/builder/placeholders.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace samples {

namespace {

std::string regEscaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

std::string Placeholders::expand(std::string text, bool inRegString) const {
  const std::pair<const char*, const std::string*> values[] = {{"%HOST%", &host}, {"%ROOT%", &root}, {"%BIN%", &bin}};
  for (const auto& [name, value] : values) replaceAll(text, name, inRegString ? regEscaped(*value) : *value);
  return text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void copyTree(const fs::path& from, const fs::path& to, const Placeholders& placeholders) {
  fs::create_directories(to);
  if (!fs::is_directory(from)) return;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    // lexically: fs::relative would follow a link and name its target instead.
    const fs::path target = to / entry.path().lexically_relative(from);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else if (entry.path().extension() == ".in") {
      fs::path expanded = target;
      expanded.replace_extension();
      writeFile(expanded, placeholders.expand(readFile(entry.path())));
    } else {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace samples
