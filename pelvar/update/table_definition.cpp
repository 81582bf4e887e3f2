// Column and table definitions: metadata, flags, and buffers in the C type of each SQL type.
#include "pelvar/update/table_definition.h"

#include <algorithm>
#include <cstring>

#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

constexpr int kLongTextSize = 65535;
constexpr std::size_t kFixedBufferUnits = 8;  // 16 bytes: room for any non-text C type

bool IsTextType(int sqlType) {
  switch (sqlType) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
    case SQL_DATE: case SQL_TIMESTAMP: case SQL_TYPE_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME:
    case SQL_BIT: case SQL_TINYINT: case SQL_INTEGER: case SQL_SMALLINT: case SQL_BIGINT:
      return false;
    default:
      return true;
  }
}

// Long texts always get the full memo size; a text column whose driver reports no size (an
// unsized text column) gets it too, so that no value is lost to a one-character buffer.
int EffectiveSize(int sqlType, int size) {
  if (sqlType == SQL_WLONGVARCHAR) return kLongTextSize;
  if (IsTextType(sqlType) && size <= 0) return kLongTextSize;
  return size;
}

}  // namespace

ColumnDefinition::ColumnDefinition(const MrvString& name, int sqlType, int size)
    : name_(name), sqlType_(sqlType), size_(EffectiveSize(sqlType, size)) {
  const std::size_t units = IsTextType(sqlType) ? static_cast<std::size_t>(size_) + 1 : kFixedBufferUnits;
  buffer_.assign(std::max(units, kFixedBufferUnits), u'\0');
}

ColumnDefinition::ColumnDefinition(const ColumnDefinition& other)
    : name_(other.name_), sqlType_(other.sqlType_), size_(other.size_), key_(other.key_),
      secondKey_(other.secondKey_), nullable_(other.nullable_), buffer_(other.buffer_.size(), u'\0') {}

void ColumnDefinition::SetKey() {
  key_ = true;
  secondKey_ = true;
  nullable_ = false;
}

void ColumnDefinition::SetLanguageColumnName(const MrvString& name) {
  languageColumnName_ = name;
  languageMapped_ = true;
}

bool ColumnDefinition::Matches(const ColumnDefinition& other) const {
  return sqlType_ == other.sqlType_ && SameText(name_, other.name_);
}

SQLSMALLINT ColumnDefinition::CType() const {
  switch (sqlType_) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
      return SQL_C_DOUBLE;
    case SQL_DATE: case SQL_TIMESTAMP: case SQL_TYPE_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME:
      return SQL_C_TYPE_TIMESTAMP;
    // A flag is read as the number it is stored as, so the host's True (-1) stays -1.
    case SQL_BIT: case SQL_TINYINT: case SQL_INTEGER: case SQL_SMALLINT:
      return SQL_C_SLONG;
    case SQL_BIGINT:
      return SQL_C_SBIGINT;
    default:
      return SQL_C_WCHAR;
  }
}

void ColumnDefinition::Bind(SQLHSTMT statement, SQLUSMALLINT number) {
  SQLBindCol(statement, number, CType(), Buffer(), BufferBytes(), &indicator_);
}

void ColumnDefinition::BindParameter(SQLHSTMT statement, SQLUSMALLINT number) const {
  const SQLSMALLINT cType = CType();
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = static_cast<SQLULEN>(std::max(size_, 1));
  SQLSMALLINT digits = 0;
  switch (cType) {
    case SQL_C_DOUBLE: sqlType = SQL_DOUBLE; columnSize = 15; break;
    case SQL_C_TYPE_TIMESTAMP: sqlType = SQL_TYPE_TIMESTAMP; columnSize = 23; digits = 3; break;
    case SQL_C_SLONG: sqlType = SQL_INTEGER; columnSize = 10; break;
    case SQL_C_SBIGINT: sqlType = SQL_BIGINT; columnSize = 19; break;
    default: break;
  }
  SQLBindParameter(statement, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, Buffer(), BufferBytes(),
                   &indicator_);
}

bool ColumnDefinition::AfterFetch() {
  if (!IsText() || indicator_ == SQL_NULL_DATA) return true;
  if (indicator_ == 0) {
    indicator_ = SQL_NULL_DATA;
    return true;
  }
  const SQLLEN room = BufferBytes() - 2;
  if (indicator_ == SQL_NO_TOTAL || indicator_ > room) {
    indicator_ = room;
    return false;
  }
  return true;
}

std::string_view ColumnDefinition::ValueBytes() const {
  if (IsNull()) return {};
  std::size_t bytes = 0;
  switch (CType()) {
    case SQL_C_WCHAR: bytes = static_cast<std::size_t>(indicator_); break;
    case SQL_C_TYPE_TIMESTAMP: bytes = sizeof(SQL_TIMESTAMP_STRUCT); break;
    case SQL_C_SLONG: bytes = sizeof(SQLINTEGER); break;
    default: bytes = sizeof(double); break;
  }
  return {reinterpret_cast<const char*>(buffer_.data()), bytes};
}

MrvString ColumnDefinition::TextValue() const {
  if (IsNull() || !IsText()) return MrvString();
  return MrvString(std::u16string_view(buffer_.data(), static_cast<std::size_t>(indicator_ / 2)));
}

double ColumnDefinition::DoubleValue() const {
  double value = 0;
  std::memcpy(&value, buffer_.data(), sizeof value);
  return value;
}

SQL_TIMESTAMP_STRUCT ColumnDefinition::TimestampValue() const {
  SQL_TIMESTAMP_STRUCT value{};
  std::memcpy(&value, buffer_.data(), sizeof value);
  return value;
}

long long ColumnDefinition::IntegerValue() const {
  if (CType() == SQL_C_SBIGINT) {
    long long value = 0;
    std::memcpy(&value, buffer_.data(), sizeof value);
    return value;
  }
  SQLINTEGER value = 0;
  std::memcpy(&value, buffer_.data(), sizeof value);
  return value;
}

void ColumnDefinition::SetText(const MrvString& text) {
  const std::size_t units = std::min(static_cast<std::size_t>(text.Length()), buffer_.size() - 1);
  std::copy_n(text.c_str(), units, buffer_.begin());
  buffer_[units] = u'\0';
  indicator_ = units == 0 ? SQL_NULL_DATA : static_cast<SQLLEN>(units * 2);
}

void ColumnDefinition::SetDouble(double value) {
  std::memcpy(buffer_.data(), &value, sizeof value);
  indicator_ = sizeof value;
}

void ColumnDefinition::SetTimestamp(const SQL_TIMESTAMP_STRUCT& value) {
  std::memcpy(buffer_.data(), &value, sizeof value);
  indicator_ = sizeof value;
}

void ColumnDefinition::SetInteger(long long value) {
  if (CType() == SQL_C_SBIGINT) {
    std::memcpy(buffer_.data(), &value, sizeof value);
    indicator_ = sizeof value;
  } else {
    const SQLINTEGER narrow = static_cast<SQLINTEGER>(value);
    std::memcpy(buffer_.data(), &narrow, sizeof narrow);
    indicator_ = sizeof narrow;
  }
}

void ColumnDefinition::CopyValueFrom(const ColumnDefinition& other) {
  indicator_ = other.indicator_;
  if (indicator_ == SQL_NULL_DATA) return;
  const std::size_t bytes = other.IsText() ? static_cast<std::size_t>(indicator_) + 2 : kFixedBufferUnits * 2;
  std::memcpy(buffer_.data(), other.buffer_.data(), std::min(bytes, buffer_.size() * 2));
  if (IsText() && static_cast<std::size_t>(indicator_) + 2 > buffer_.size() * 2) {
    indicator_ = BufferBytes() - 2;
    buffer_.back() = u'\0';
  }
}

TableDefinition::TableDefinition(const TableDefinition& other) : name_(other.name_), hasKey_(other.hasKey_) {
  for (const auto& column : other.columns_)
    if (!column->IsLanguageColumn()) columns_.push_back(std::make_unique<ColumnDefinition>(*column));
}

ColumnDefinition& TableDefinition::AddColumn(const MrvString& name, int sqlType, int size) {
  return *columns_.emplace_back(std::make_unique<ColumnDefinition>(name, sqlType, size));
}

ColumnDefinition* TableDefinition::FindColumn(const MrvString& name) {
  for (const auto& column : columns_)
    if (SameText(column->GetName(), name)) return column.get();
  return nullptr;
}

const ColumnDefinition* TableDefinition::FindColumn(const MrvString& name) const {
  return const_cast<TableDefinition*>(this)->FindColumn(name);
}

const ColumnDefinition* TableDefinition::FindMatching(const ColumnDefinition& column) const {
  for (const auto& candidate : columns_)
    if (candidate->Matches(column)) return candidate.get();
  return nullptr;
}

bool TableDefinition::MarkKeyColumn(const MrvString& name) {
  ColumnDefinition* column = FindColumn(name);
  if (!column) return false;
  column->SetKey();
  hasKey_ = true;
  return true;
}

void TableDefinition::BindColumns(SQLHSTMT statement) {
  for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i]->Bind(statement, static_cast<SQLUSMALLINT>(i + 1));
}

bool TableDefinition::AfterFetch(MrvString* cutColumn) {
  bool whole = true;
  for (const auto& column : columns_)
    if (!column->AfterFetch() && whole) {
      whole = false;
      if (cutColumn) *cutColumn = column->GetName();
    }
  return whole;
}

}  // namespace pelvar::update
