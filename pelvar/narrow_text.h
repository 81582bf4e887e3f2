// Conversions between the launcher's UTF-16 text and 8-bit text.
#pragma once

#include <string>
#include <string_view>

namespace pelvar {

// 8-bit text of the system code page: UTF-8 when it is valid UTF-8, else Windows-1251
// (the regional edition's code page), so the launcher's own files may be either.
std::u16string narrowToWide(std::string_view text);
std::u16string utf8ToWide(std::string_view text);
std::string wideToUtf8(std::u16string_view text);

}  // namespace pelvar
