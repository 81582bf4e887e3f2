// Conversions between the launcher's UTF-16 text and 8-bit text, through Qt's codecs.
#include "pelvar/narrow_text.h"

#include <QString>
#include <QStringDecoder>

#include "common/cp1251.h"

namespace pelvar {

namespace {

std::u16string fromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}


}  // namespace

std::u16string narrowToWide(std::string_view text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return fromQString(decoded);
  return fromQString(common::cp1251::decode(QByteArray(text.data(), static_cast<qsizetype>(text.size()))));
}

std::u16string utf8ToWide(std::string_view text) {
  return fromQString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string wideToUtf8(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

}  // namespace pelvar
