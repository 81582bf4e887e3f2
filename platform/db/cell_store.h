// Internal: a recordset's cells kept compactly and turned into QVariants only when read.
#pragma once

#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace platform::db::detail {

// Rows of a fixed number of columns. A big select fills a few large blocks instead of
// allocating a QVariant, a list and a string per cell, and touches fewer fresh pages (which
// is most of the cost of reading many rows); a full block is never copied again.
// A cell reads back exactly as it was stored: value() gives what columnValue() gives for a
// result cell, and a QVariant of any other type stored by an edit is kept as it is.
class CellStore {
 public:
  explicit CellStore(int columns = 0);

  int columnCount() const { return columns_; }
  int rowCount() const { return rows_; }

  // Appends the statement's current row: its columns first .. first + columnCount() - 1.
  void appendRow(sqlite3_stmt* stmt, int first);
  // Appends a row of columnCount() values.
  void appendRow(const QVariantList& values);
  void setRow(int row, const QVariantList& values);

  QVariant value(int row, int column) const;
  QVariantList row(int row) const;
  bool isNull(int row, int column) const;

 private:
  enum class Kind : std::uint8_t { Null, Integer, Real, Text, Blob, Variant };
  // Where a text or blob is: its bytes follow their 32-bit length in a byte block.
  struct BytesAt {
    std::uint32_t block, offset;
  };
  union Payload {
    qint64 integer;
    double real;
    BytesAt bytes;
    std::uint64_t variant;  // index into variants_
  };
  // Kinds apart from payloads: 9 bytes a cell rather than 16.
  struct CellBlock {
    std::vector<Payload> payloads;
    std::vector<Kind> kinds;
  };

  void startRow();
  void append(Kind kind, Payload payload);
  std::size_t blockOf(int row) const { return std::size_t(row / rowsPerBlock_); }
  std::size_t indexOf(int row, int column) const {
    return std::size_t(row % rowsPerBlock_) * std::size_t(columns_) + std::size_t(column);
  }
  void appendColumn(sqlite3_stmt* stmt, int index);
  // The kind and payload that keep a value; previousVariant: a slot of variants_ to reuse.
  std::pair<Kind, Payload> encode(const QVariant& value, const std::uint64_t* previousVariant);
  BytesAt storeBytes(const char* data, std::uint32_t size);
  std::pair<const char*, std::uint32_t> bytesAt(BytesAt at) const;

  int columns_;
  int rowsPerBlock_;
  int rows_ = 0;
  std::vector<CellBlock> cellBlocks_;          // whole rows, rowsPerBlock_ to a block
  std::vector<std::vector<char>> byteBlocks_;  // texts (UTF-8) and blobs
  std::size_t openByteBlock_ = SIZE_MAX;       // where short texts go next
  std::vector<QVariant> variants_;             // values of other types, set by edits
};

}  // namespace platform::db::detail
