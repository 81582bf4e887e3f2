// One rule as an export carries it: ids, descriptions and the ten part texts.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zelmo::exchange {

class ExportRecord {
 public:
  static constexpr int kParts = 10;  // in the order of language::kPartNames: P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF

  QString jointId;
  QString jointName;
  QString subtypename;  // the category
  QString ownerText;
  QString contents;
  int32_t version = 0;
  int32_t bitmapKey = 0;

  // A part's text.
  QString part(int index) const;
  void setPart(int index, const QString& text);
  // A part as the rule database stores it, in UTF-8 (no data for Null), when the record was read
  // from there and the part not set since; nothing when the record holds the part as text.
  std::optional<QByteArrayView> storedPart(int index) const;

  // Where a stored part lies within the stored cells: offset and length in bytes; length -1
  // for Null.
  using Span = std::pair<qint32, qint32>;
  // Takes the parts as stored (texts in UTF-8 within cells, shared rather than copied): each
  // is decoded only when it is asked for, so an export decodes only the parts its scans read
  // and writes the rest as it read them.
  void keepStoredParts(const QByteArray& cells, const std::array<Span, kParts>& spans);

  // A record without Q is listed as a sub-rule.
  bool isSubRule() const;

 private:
  static constexpr qint32 kHeldAsText = -2;  // a span length: the part is in texts_
  static constexpr std::array<Span, kParts> heldAsText() {
    std::array<Span, kParts> spans{};
    for (Span& span : spans) span = {0, kHeldAsText};
    return spans;
  }

  QByteArray cells_;
  std::array<Span, kParts> spans_ = heldAsText();
  QList<QString> texts_;  // the parts held as text: all ten once one is set, else none
};

}  // namespace zelmo::exchange
