// Registry values as Windows stores them (UTF-16LE strings, little-endian DWORDs) and status texts.
#include <QString>

#include "platform/registry/registry.h"

namespace platform::registry {

const char* statusText(Status s) {
  switch (s) {
    case Status::Ok: return "the operation completed successfully";
    case Status::NotFound: return "the registry key or value was not found";
    case Status::MoreData: return "the buffer is too small for the value";
    case Status::AccessDenied: return "access to the registry key is denied";
    case Status::NoMoreItems: return "there are no more items";
    case Status::BadFile: return "the registry file is unreadable or damaged";
    case Status::InvalidParameter: return "the registry call has an invalid parameter";
  }
  return "unknown registry status";
}

Value Value::string(std::u16string_view text, bool withTerminator) {
  Value v;
  v.type = ValueType::Sz;
  v.data.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    v.data.push_back(uint8_t(c & 0xff));
    v.data.push_back(uint8_t(c >> 8));
  }
  if (withTerminator) v.data.insert(v.data.end(), {0, 0});
  return v;
}

Value Value::string(std::string_view utf8, bool withTerminator) {
  return string(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String(),
                withTerminator);
}

Value Value::dword(uint32_t n) {
  Value v;
  v.type = ValueType::Dword;
  v.data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  return v;
}

std::u16string Value::text() const {
  std::u16string out;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

std::string Value::utf8() const {
  const std::u16string t = text();
  return QString::fromUtf16(t.data(), qsizetype(t.size())).toStdString();
}

std::optional<uint32_t> Value::asDword() const {
  if (type != ValueType::Dword || data.size() != 4) return std::nullopt;
  return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
         uint32_t(data[3]) << 24;
}

}  // namespace platform::registry
