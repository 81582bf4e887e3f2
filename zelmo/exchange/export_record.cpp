// Stored rule rows and the records that refer to them.
#include "zelmo/exchange/export_record.h"

#include "platform/db/db.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace zelmo::exchange {

// Only sets capacity aside; append works without it, at the price of moving the buffers as they
// grow.
void StoredRuleRows::reserve(qsizetype rows, qsizetype bytes) {
  rows_.reserve(static_cast<size_t>(rows));
  // The capacity is capped at the limit that append enforces, since a larger buffer could never be
  // filled.
  cells_.reserve(std::min<qsizetype>(bytes, std::numeric_limits<qint32>::max()));
}

std::optional<qsizetype> StoredRuleRows::append(const std::array<QByteArrayView, kTexts>& cells, int32_t version,
                                                int32_t bitmapKey) {
  const qsizetype bytes = std::accumulate(cells.begin(), cells.end(), qsizetype(0),
                                          [](qsizetype sum, QByteArrayView cell) { return sum + cell.size(); });
  // Tested before anything changes, so a refused row leaves both buffers as they were and the
  // casts to qint32 below cannot overflow.
  if (cells_.size() + bytes > std::numeric_limits<qint32>::max()) return std::nullopt;
  Row& row = rows_.emplace_back();
  qint32 offset = static_cast<qint32>(cells_.size());
  cells_.resize(cells_.size() + bytes);
  // Each text ends where the next begins: cells of 3, 0 and 5 bytes in an empty buffer give bounds
  // 0, 3, 3, 8.
  for (size_t i = 0; i < kTexts; ++i) {
    row.bounds[i] = offset;
    // Null and empty cells both take no bytes; only this flag lets text() tell them apart.
    row.nulls[i] = !cells[i].data();
    std::copy(cells[i].begin(), cells[i].end(), cells_.data() + offset);
    offset += static_cast<qint32>(cells[i].size());
  }
  row.bounds[kTexts] = offset;
  row.version = version;
  row.bitmapKey = bitmapKey;
  return static_cast<qsizetype>(rows_.size()) - 1;
}

QByteArrayView StoredRuleRows::text(qsizetype row, int index) const {
  const Row& r = rows_[static_cast<size_t>(row)];
  const auto i = static_cast<size_t>(index);
  return r.nulls[i] ? QByteArrayView() : QByteArrayView(cells_.constData() + r.bounds[i], r.bounds[i + 1] - r.bounds[i]);
}

ExportRecord::ExportRecord(std::shared_ptr<const StoredRuleRows> rows, qsizetype row, bool subRule)
    : rows_(std::move(rows)), row_(row), subRule_(subRule) {
  version_ = rows_->version(row);
  bitmapKey_ = subRule ? 0 : rows_->bitmapKey(row);
}

std::optional<QByteArrayView> ExportRecord::stored(Field field) const {
  if (!rows_ || held_[field]) return std::nullopt;
  // Relies on Q to NF following P without a gap in Field; the row itself may hold texts there.
  if (subRule_ && field > P && field <= NF) return QByteArrayView();
  return rows_->text(row_, field);
}

QByteArrayView ExportRecord::foldedText(Field field, QByteArray& buffer) const {
  if (const std::optional<QByteArrayView> utf8 = stored(field)) return platform::db::foldCaseUtf8(*utf8, buffer);
  return buffer = platform::db::foldCaseToUtf8(text(field));
}

QString ExportRecord::text(Field field) const {
  if (held_[field]) return texts_[field];
  const std::optional<QByteArrayView> utf8 = stored(field);
  return utf8 && utf8->data() ? QString::fromUtf8(*utf8) : QString();
}

void ExportRecord::setText(Field field, const QString& text) {
  // The list is made at the first text set, so a record that only refers to its row carries none.
  if (texts_.isEmpty()) texts_.resize(StoredRuleRows::kTexts);
  texts_[field] = text;
  // From now on stored() returns nothing for this field, so even an empty text hides the row's.
  held_[field] = true;
}

bool ExportRecord::isSubRule() const {
  const std::optional<QByteArrayView> q = stored(Q);
  // Null and empty Q count alike, so a record built as a sub-rule stays one until setText gives it
  // a Q.
  return q ? q->isEmpty() : text(Q).isEmpty();
}

}  // namespace zelmo::exchange
