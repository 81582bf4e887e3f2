// Parses and writes the regedit text form of a hive, keeping every value byte for byte.
#include "platform/registry/reg_file.h"

#include <QString>
#include <QStringDecoder>
#include <cstdio>
#include <utility>

namespace platform::registry {

namespace {

constexpr std::string_view kFirstLine = "Windows Registry Editor Version 5.00";
constexpr std::string_view kReadOnlyMarker = ";readonly";
constexpr size_t kHexLineWidth = 76;  // regedit breaks hex data before 80 columns

struct ParseError {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw ParseError{std::move(message)}; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWithIgnoringAsciiCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(s[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Lines without their CR LF or LF and trailing blanks, counted for error messages.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = trimRight(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

// The text of the file as UTF-8: regedit exports UTF-16LE with a byte-order mark.
std::string decodeFile(std::string_view bytes) {
  if (bytes.starts_with("\xff\xfe")) {
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return QString::fromStdU16String(units).toStdString();
  }
  if (bytes.starts_with("\xef\xbb\xbf")) bytes.remove_prefix(3);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString checked = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (decoder.hasError()) fail("the file is not UTF-8 text");
  return std::string(bytes);
}

// Reads a "..." text at the start of s (escapes \\ and \") and leaves s after the closing quote.
std::string readQuoted(std::string_view& s) {
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
        fail("a \"\\\" in quotes must be written \"\\\\\"");
      ++i;
    }
    out += s[i];
  }
  fail("a text without its closing quote");
}

std::vector<uint8_t> readHexBytes(std::string_view s) {
  std::vector<uint8_t> out;
  s = trimLeft(s);
  while (!s.empty()) {
    if (s.size() < 2 || hexDigit(s[0]) < 0 || hexDigit(s[1]) < 0) fail("a malformed hex byte");
    out.push_back(uint8_t(hexDigit(s[0]) * 16 + hexDigit(s[1])));
    s = trimLeft(s.substr(2));
    if (s.empty()) break;
    if (s.front() != ',') fail("hex bytes must be separated by commas");
    s = trimLeft(s.substr(1));
    if (s.empty()) fail("hex data ends with a comma");
  }
  return out;
}

uint32_t readHexNumber(std::string_view digits, size_t minDigits, size_t maxDigits) {
  if (digits.size() < minDigits || digits.size() > maxDigits) fail("a malformed hex number");
  uint32_t n = 0;
  for (char c : digits) {
    if (hexDigit(c) < 0) fail("a malformed hex number");
    n = n * 16 + uint32_t(hexDigit(c));
  }
  return n;
}

// The data after "=": "text", dword:xxxxxxxx, hex:.. or hex(N):.., the last two possibly
// continued on following lines ending with "\".
Value readData(std::string_view data, LineReader& lines) {
  if (data.starts_with('"')) {
    std::string text = readQuoted(data);
    if (!trimLeft(data).empty()) fail("text after the closing quote");
    return Value::string(std::string_view(text));
  }
  if (data.starts_with("dword:")) return Value::dword(readHexNumber(data.substr(6), 8, 8));
  if (!data.starts_with("hex")) fail("an unknown value form");

  std::string joined(data);
  while (joined.ends_with('\\')) {
    joined.pop_back();
    std::string_view next;
    if (!lines.next(next)) fail("the file ends inside a value");
    joined += trimLeft(next);
  }
  std::string_view rest(joined);
  rest.remove_prefix(3);
  Value v;
  if (rest.starts_with(':')) {
    v.type = ValueType::Binary;
    rest.remove_prefix(1);
  } else if (rest.starts_with('(')) {
    const size_t close = rest.find("):");
    if (close == std::string_view::npos) fail("a malformed hex(N): type");
    v.type = ValueType(readHexNumber(rest.substr(1, close - 1), 1, 8));
    rest.remove_prefix(close + 2);
  } else {
    fail("an unknown value form");
  }
  v.data = readHexBytes(rest);
  return v;
}

KeyNode& readKeyHeader(std::string_view line, std::string_view rootName, KeyNode& root) {
  if (!line.ends_with(']')) fail("a key header without its closing \"]\"");
  std::string_view path = line.substr(1, line.size() - 2);
  if (!startsWithIgnoringAsciiCase(path, rootName) ||
      (path.size() > rootName.size() && path[rootName.size()] != '\\'))
    fail("a key outside " + std::string(rootName));
  auto parts = splitKeyPath(path.substr(rootName.size()));
  if (!parts) fail("a key path with an empty part");
  return makeKey(root, *parts);
}

KeyNode parseLines(LineReader& lines, std::string_view rootName) {
  std::string_view line;
  if (!lines.next(line)) fail("the file is empty");
  if (line != kFirstLine) fail("the first line is not \"" + std::string(kFirstLine) + "\"");

  KeyNode root;
  KeyNode* current = nullptr;
  bool afterHeader = false;
  while (lines.next(line)) {
    line = trimLeft(line);
    const bool directlyUnderHeader = std::exchange(afterHeader, false);
    if (line.empty()) continue;
    if (line.front() == '[') {
      current = &readKeyHeader(line, rootName, root);
      afterHeader = true;
      continue;
    }
    if (line.front() == ';') {
      if (directlyUnderHeader && line == kReadOnlyMarker) current->readOnly = true;
      continue;
    }
    if (!current) fail("a value before the first key header");

    std::string name;
    std::string_view rest = line;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (rest.front() == '"') {
      name = readQuoted(rest);
    } else {
      fail("a line that is neither a key header nor a value");
    }
    rest = trimLeft(rest);
    if (!rest.starts_with('=')) fail("a value name without \"=\"");
    current->setValue(name, readData(trimLeft(rest.substr(1)), lines));
  }
  return root;
}

void writeQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The text of a REG_SZ whose bytes are exactly that text plus one terminating zero and which
// fits on one line; nullopt for every other value.
std::optional<std::string> plainText(const Value& v) {
  if (v.type != ValueType::Sz) return std::nullopt;
  const std::u16string text = v.text();
  if ((text.size() + 1) * 2 != v.data.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') return std::nullopt;
    const bool high = c >= 0xd800 && c < 0xdc00, low = c >= 0xdc00 && c < 0xe000;
    const bool lowFollows = i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000;
    if (low || (high && !lowFollows)) return std::nullopt;
    if (high) ++i;
  }
  return QString::fromStdU16String(text).toStdString();
}

void writeHex(std::string& out, size_t lineStart, const std::vector<uint8_t>& bytes) {
  char digits[3];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    out += digits;
    if (i + 1 == bytes.size()) break;
    out += ',';
    if (out.size() - lineStart >= kHexLineWidth) {
      out += "\\\n  ";
      lineStart = out.size() - 2;
    }
  }
}

void writeValue(std::string& out, const NamedValue& named) {
  const size_t lineStart = out.size();
  if (named.name.empty()) {
    out += '@';
  } else {
    writeQuoted(out, named.name);
  }
  out += '=';
  const Value& v = named.value;
  if (auto text = plainText(v)) {
    writeQuoted(out, *text);
  } else if (auto n = v.asDword()) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x", unsigned(*n));
    out += digits;
  } else {
    char prefix[24];
    if (v.type == ValueType::Binary)
      std::snprintf(prefix, sizeof prefix, "hex:");
    else
      std::snprintf(prefix, sizeof prefix, "hex(%x):", unsigned(v.type));
    out += prefix;
    writeHex(out, lineStart, v.data);
  }
  out += '\n';
}

void writeKey(std::string& out, const KeyNode& key, const std::string& path,
              std::string_view rootName) {
  const bool isRoot = path.empty();
  if (!isRoot || key.readOnly || !key.values.empty()) {
    out += '[';
    out += rootName;
    if (!isRoot) out += '\\' + path;
    out += "]\n";
    if (key.readOnly) out += std::string(kReadOnlyMarker) + '\n';
    for (const NamedValue& value : key.values) writeValue(out, value);
    out += '\n';
  }
  for (const KeyNode& sub : key.subkeys) writeKey(out, sub, isRoot ? sub.name : path + '\\' + sub.name, rootName);
}

}  // namespace

RegParseResult parseRegText(std::string_view bytes, std::string_view rootName) {
  RegParseResult result;
  std::string text;
  try {
    text = decodeFile(bytes);
  } catch (const ParseError& e) {
    result.error = e.message;
    return result;
  }
  LineReader lines(text);
  try {
    result.root = parseLines(lines, rootName);
  } catch (const ParseError& e) {
    result.errorLine = lines.number();
    result.error = e.message;
  }
  return result;
}

std::string writeRegText(const KeyNode& root, std::string_view rootName) {
  std::string out(kFirstLine);
  out += "\n\n";
  writeKey(out, root, {}, rootName);
  return out;
}

}  // namespace platform::registry
