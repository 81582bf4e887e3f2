// Texts encoded to UTF-8 side by side in one buffer, to be bound without a copy
// (PreparedStatement::bindUtf8Kept): once the buffer has grown, encoding allocates nothing.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>

namespace platform::db {

class Utf8Texts {
 public:
  // Empties the buffer, with room for texts of up to that many UTF-16 units in all (at most
  // three bytes each); views given before are void.
  void reset(qsizetype units);
  // The text in UTF-8 within the buffer, valid until the next reset; no data for a null text.
  // std::length_error when the texts outgrow the room reset made.
  QByteArrayView add(const QString& text);

 private:
  QByteArray buffer_;
  qsizetype used_ = 0;
  QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

}  // namespace platform::db
