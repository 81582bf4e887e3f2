// A reused buffer of UTF-8 texts for bulk binding.
#include "platform/db/utf8_texts.h"

#include <stdexcept>

namespace platform::db {

void Utf8Texts::reset(qsizetype units) {
  if (buffer_.size() < units * 3) buffer_.resize(units * 3);
  used_ = 0;
}

QByteArrayView Utf8Texts::add(const QString& text) {
  if (text.isNull()) return {};
  // Growing the buffer would move the texts already bound from it.
  if (used_ + text.size() * 3 > buffer_.size()) throw std::length_error("Utf8Texts: more text than reset made room for");
  char* begin = buffer_.data() + used_;
  char* end = encoder_.appendToBuffer(begin, text);
  used_ = end - buffer_.constData();
  return QByteArrayView(begin, end);
}

}  // namespace platform::db
