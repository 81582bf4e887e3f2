// Compact storage of recordset cells: blocks of cells and blocks of length-prefixed bytes.
#include "platform/db/cell_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace platform::db::detail {

namespace {

// About 32 KiB of payloads per block and 64 KiB per byte block: few allocations for a big
// select, yet small enough to come from the heap. The first blocks start small and grow to
// that size, as most selects read a few rows.
constexpr std::size_t kCellsPerBlock = 4096;
constexpr std::size_t kBytesPerBlock = 64 * 1024;
constexpr std::size_t kFirstCells = 64;
constexpr std::size_t kFirstBytes = 1024;
constexpr std::size_t kLengthSize = sizeof(std::uint32_t);

}  // namespace

CellStore::CellStore(int columns)
    : columns_(columns),
      rowsPerBlock_(int(std::max<std::size_t>(1, kCellsPerBlock / std::size_t(std::max(columns, 1))))) {}

void CellStore::startRow() {
  if (rows_ % rowsPerBlock_ == 0) {
    const std::size_t full = std::size_t(rowsPerBlock_) * std::size_t(columns_);
    const std::size_t cells = cellBlocks_.empty() ? std::min(full, kFirstCells) : full;
    CellBlock& block = cellBlocks_.emplace_back();
    block.payloads.reserve(cells);
    block.kinds.reserve(cells);
  }
  ++rows_;
}

void CellStore::append(Kind kind, Payload payload) {
  CellBlock& block = cellBlocks_.back();
  block.payloads.push_back(payload);
  block.kinds.push_back(kind);
}

CellStore::BytesAt CellStore::storeBytes(const char* data, std::uint32_t size) {
  const std::size_t needed = kLengthSize + size;
  // A long text gets a block of its own, so the open block keeps filling with short ones.
  std::size_t index;
  if (needed > kBytesPerBlock / 4) {
    index = byteBlocks_.size();
    byteBlocks_.emplace_back().reserve(needed);
  } else {
    if (openByteBlock_ == SIZE_MAX || byteBlocks_[openByteBlock_].size() + needed > kBytesPerBlock) {
      byteBlocks_.emplace_back().reserve(openByteBlock_ == SIZE_MAX ? kFirstBytes : kBytesPerBlock);
      openByteBlock_ = byteBlocks_.size() - 1;
    }
    index = openByteBlock_;
  }
  std::vector<char>& block = byteBlocks_[index];
  const BytesAt at{std::uint32_t(index), std::uint32_t(block.size())};
  char length[kLengthSize];
  std::memcpy(length, &size, kLengthSize);
  block.insert(block.end(), length, length + kLengthSize);
  block.insert(block.end(), data, data + size);
  return at;
}

std::pair<const char*, std::uint32_t> CellStore::bytesAt(BytesAt at) const {
  const char* start = byteBlocks_[at.block].data() + at.offset;
  std::uint32_t size;
  std::memcpy(&size, start, kLengthSize);
  return {start + kLengthSize, size};
}

void CellStore::appendColumn(sqlite3_stmt* stmt, int index) {
  Payload payload{};
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
      payload.integer = sqlite3_column_int64(stmt, index);
      return append(Kind::Integer, payload);
    case SQLITE_FLOAT:
      payload.real = sqlite3_column_double(stmt, index);
      return append(Kind::Real, payload);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      payload.bytes = storeBytes(text, std::uint32_t(sqlite3_column_bytes(stmt, index)));
      return append(Kind::Text, payload);
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
      payload.bytes = storeBytes(data, std::uint32_t(sqlite3_column_bytes(stmt, index)));
      return append(Kind::Blob, payload);
    }
    default:
      return append(Kind::Null, payload);
  }
}

// Values set by edits may be of any type: what is not Null or a plain number is kept as a
// QVariant, so it reads back unchanged.
std::pair<CellStore::Kind, CellStore::Payload> CellStore::encode(const QVariant& value,
                                                                 const std::uint64_t* previousVariant) {
  Payload payload{};
  if (!value.isValid()) return {Kind::Null, payload};
  if (value.typeId() == QMetaType::LongLong) {
    payload.integer = value.toLongLong();
    return {Kind::Integer, payload};
  }
  if (value.typeId() == QMetaType::Double) {
    payload.real = value.toDouble();
    return {Kind::Real, payload};
  }
  if (previousVariant) {
    payload.variant = *previousVariant;
    variants_[payload.variant] = value;
  } else {
    payload.variant = variants_.size();
    variants_.push_back(value);
  }
  return {Kind::Variant, payload};
}

void CellStore::appendRow(sqlite3_stmt* stmt, int first) {
  startRow();
  for (int i = 0; i < columns_; ++i) appendColumn(stmt, first + i);
}

void CellStore::appendRow(const QVariantList& values) {
  startRow();
  for (int i = 0; i < columns_; ++i) {
    const auto [kind, payload] = encode(values[i], nullptr);
    append(kind, payload);
  }
}

void CellStore::setRow(int row, const QVariantList& values) {
  CellBlock& block = cellBlocks_[blockOf(row)];
  for (int i = 0; i < columns_; ++i) {
    const std::size_t at = indexOf(row, i);
    const bool hadVariant = block.kinds[at] == Kind::Variant;
    std::tie(block.kinds[at], block.payloads[at]) =
        encode(values[i], hadVariant ? &block.payloads[at].variant : nullptr);
  }
}

QVariant CellStore::value(int row, int column) const {
  const CellBlock& block = cellBlocks_[blockOf(row)];
  const std::size_t at = indexOf(row, column);
  const Payload& payload = block.payloads[at];
  switch (block.kinds[at]) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(qlonglong(payload.integer));
    case Kind::Real: return QVariant(payload.real);
    case Kind::Text: {
      const auto [data, size] = bytesAt(payload.bytes);
      return QVariant(QString::fromUtf8(data, qsizetype(size)));
    }
    case Kind::Blob: {
      // sqlite3_column_blob gives no data for an empty blob: that reads as a null QByteArray.
      const auto [data, size] = bytesAt(payload.bytes);
      return QVariant(size == 0 ? QByteArray() : QByteArray(data, qsizetype(size)));
    }
    case Kind::Variant: return variants_[payload.variant];
  }
  return QVariant();
}

QVariantList CellStore::row(int row) const {
  QVariantList values;
  values.reserve(columns_);
  for (int i = 0; i < columns_; ++i) values.append(value(row, i));
  return values;
}

bool CellStore::isNull(int row, int column) const {
  return cellBlocks_[blockOf(row)].kinds[indexOf(row, column)] == Kind::Null;
}

}  // namespace platform::db::detail
