// Hands the launcher's UTF-16 text to the Qt-based platform layers and back.
#pragma once

#include <QString>

#include "pelvar/mrv_string.h"

namespace pelvar {

inline QString ToQString(const MrvString& text) {
  return QString::fromUtf16(text.c_str(), text.Length());
}

inline MrvString FromQString(const QString& text) {
  return MrvString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

}  // namespace pelvar
