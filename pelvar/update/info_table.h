// The "Info" table of a database: which tables exist once per language and which columns hold
// a language's text, answered for the user's language.
#pragma once

#include "pelvar/growable_arrays.h"
#include "pelvar/mrv_string.h"
#include "pelvar/registry_access.h"

namespace pelvar::update {

class MrvDatabase;

struct InfoRow {
  MrvString tableName;
  MrvString value;
  MrvString property;
};

// The user's Windows language identifier: "Language" of the host's machine environment key;
// 9 (English) when it cannot be read.
int ReadUserLanguage(const Registry& registry);

class InfoTable {
 public:
  InfoTable(MrvDatabase& database, int language);
  // A table without a database: the rows given (tests, and databases that did not connect).
  InfoTable(GrowableArray<InfoRow> rows, int language) : rows_(std::move(rows)), language_(language) {}
  virtual ~InfoTable() = default;

  // The position of the user's language in the lists of "Info".
  int GetLanguageColumn() const;
  // True when "Info" lists language tables for the table; out becomes the user's one when the
  // list has an entry at the language's position, and stays as it was otherwise.
  bool ResolveLanguageTable(const MrvString& table, MrvString& out) const;
  // The column holding the user's language's value of a base column, if any.
  bool FindLanguageColumn(const MrvString& table, const MrvString& column, MrvString& out) const;
  // Appends every language-specific column of the table (entries longer than one character).
  void CollectLanguageColumns(const MrvString& table, StringArray& out) const;

  const GrowableArray<InfoRow>& Rows() const { return rows_; }

 private:
  bool Applies(const InfoRow& row, const MrvString& table, const char16_t* property) const;

  GrowableArray<InfoRow> rows_;
  int language_;
};

}  // namespace pelvar::update
