// In-memory description of one table: its columns' metadata, key and language flags, and the
// value buffers that ODBC fills with the current row (fetch) and reads from (parameters).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string_view>
#include <vector>

#include "pelvar/mrv_string.h"

namespace pelvar::update {

class ColumnDefinition {
 public:
  ColumnDefinition(const MrvString& name, int sqlType, int size);
  // Same metadata and key flags, a new empty buffer, no language mapping.
  ColumnDefinition(const ColumnDefinition& other);
  ColumnDefinition& operator=(const ColumnDefinition&) = delete;

  const MrvString& GetName() const { return name_; }
  int SqlType() const { return sqlType_; }
  int Size() const { return size_; }

  bool IsKey() const { return key_; }
  // Part of the record's key: never nullable.
  void SetKey();
  bool IsNullable() const { return nullable_; }
  void SetNullable(bool nullable) { nullable_ = nullable; }

  bool IsLanguageMapped() const { return languageMapped_; }
  const MrvString& GetLanguageColumnName() const { return languageColumnName_; }
  void SetLanguageColumnName(const MrvString& name);
  bool IsLanguageColumn() const { return languageColumn_; }
  void SetLanguageColumn() { languageColumn_ = true; }

  // Same name ignoring case and same SQL type: how source and target columns pair up.
  bool Matches(const ColumnDefinition& other) const;

  // The ODBC C type of the buffer, chosen by the SQL type.
  SQLSMALLINT CType() const;
  bool IsText() const { return CType() == SQL_C_WCHAR; }

  // Binds the buffer to a result column; each fetch leaves that column's value here.
  void Bind(SQLHSTMT statement, SQLUSMALLINT number);
  // Binds the buffer as an input parameter; each execution sends the value held then.
  void BindParameter(SQLHSTMT statement, SQLUSMALLINT number) const;

  // After a fetch: an empty text counts as NULL (as the host's databases store it). Returns
  // false when the value did not fit the buffer and was cut.
  bool AfterFetch();

  bool IsNull() const { return indicator_ == SQL_NULL_DATA; }
  // The bytes of the current value (none for NULL): equal values have equal bytes.
  std::string_view ValueBytes() const;
  MrvString TextValue() const;
  double DoubleValue() const;
  SQL_TIMESTAMP_STRUCT TimestampValue() const;
  long long IntegerValue() const;

  // Values set directly (tests, and rows built without a fetch).
  void SetNull() { indicator_ = SQL_NULL_DATA; }
  void SetText(const MrvString& text);
  void SetDouble(double value);
  void SetTimestamp(const SQL_TIMESTAMP_STRUCT& value);
  void SetInteger(long long value);
  // Takes over another column's current value (same C type).
  void CopyValueFrom(const ColumnDefinition& other);

 private:
  void* Buffer() const { return const_cast<char16_t*>(buffer_.data()); }
  SQLLEN BufferBytes() const { return static_cast<SQLLEN>(buffer_.size() * 2); }

  MrvString name_;
  int sqlType_;
  int size_;
  bool key_ = false;
  bool secondKey_ = false;
  bool nullable_ = false;
  std::vector<char16_t> buffer_;
  mutable SQLLEN indicator_ = 0;
  bool languageMapped_ = false;
  MrvString languageColumnName_;
  bool languageColumn_ = false;
};

class TableDefinition {
 public:
  explicit TableDefinition(const MrvString& name) : name_(name) {}
  // The name and the has-key flag, and copies of every column that is not a language column.
  TableDefinition(const TableDefinition& other);
  TableDefinition& operator=(const TableDefinition&) = delete;

  const MrvString& GetName() const { return name_; }
  void SetName(const MrvString& name) { name_ = name; }
  bool HasKey() const { return hasKey_; }
  int Count() const { return static_cast<int>(columns_.size()); }
  ColumnDefinition& Column(int i) { return *columns_[static_cast<std::size_t>(i)]; }
  const ColumnDefinition& Column(int i) const { return *columns_[static_cast<std::size_t>(i)]; }

  ColumnDefinition& AddColumn(const MrvString& name, int sqlType, int size);
  // The first column of that name ignoring case; null when there is none.
  ColumnDefinition* FindColumn(const MrvString& name);
  const ColumnDefinition* FindColumn(const MrvString& name) const;
  // The first column that Matches the given one (same name ignoring case, same SQL type).
  const ColumnDefinition* FindMatching(const ColumnDefinition& column) const;
  // The first column of that name becomes a key and the table has a key; false when absent.
  bool MarkKeyColumn(const MrvString& name);
  // Slot i to result column i + 1.
  void BindColumns(SQLHSTMT statement);
  // AfterFetch of every column; false when a value was cut (its name in cutColumn).
  bool AfterFetch(MrvString* cutColumn = nullptr);

 private:
  MrvString name_;
  std::vector<std::unique_ptr<ColumnDefinition>> columns_;
  bool hasKey_ = false;
};

}  // namespace pelvar::update
