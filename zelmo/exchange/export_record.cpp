// A rule carried by an export: parts kept as the rule database stores them until read.
#include "zelmo/exchange/export_record.h"

namespace zelmo::exchange {

QString ExportRecord::part(int index) const {
  const auto i = static_cast<size_t>(index);
  const auto [offset, length] = spans_[i];
  if (length == kHeldAsText) return texts_.isEmpty() ? QString() : texts_[index];
  return length < 0 ? QString() : QString::fromUtf8(cells_.constData() + offset, length);
}

void ExportRecord::setPart(int index, const QString& text) {
  const auto i = static_cast<size_t>(index);
  if (texts_.isEmpty()) texts_.resize(kParts);
  texts_[index] = text;
  spans_[i] = {0, kHeldAsText};
}

std::optional<QByteArrayView> ExportRecord::storedPart(int index) const {
  const auto [offset, length] = spans_[static_cast<size_t>(index)];
  if (length == kHeldAsText) return std::nullopt;
  return length < 0 ? QByteArrayView() : QByteArrayView(cells_.constData() + offset, length);
}

void ExportRecord::keepStoredParts(const QByteArray& cells, const std::array<Span, kParts>& spans) {
  cells_ = cells;
  spans_ = spans;
  texts_.clear();
}

bool ExportRecord::isSubRule() const {
  const qsizetype length = spans_[1].second;
  return length == kHeldAsText ? part(1).isEmpty() : length <= 0;
}

}  // namespace zelmo::exchange
