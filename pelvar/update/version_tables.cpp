// Reading the version attribute tables by position: attribute, then value.
#include "pelvar/update/version_tables.h"

#include <optional>

#include "pelvar/update/mrv_database.h"
#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

constexpr int kVersionTextWidth = 50;  // 49 characters and the terminator

}  // namespace

VersionAttributeTable::VersionAttributeTable(MrvDatabase& database, const char16_t* tableName) {
  if (!database.IsConnected()) return;
  OdbcStatement statement(database.ConnectionHandle());
  if (!statement.IsValid()) {
    problem_ = u"no statement";
    return;
  }
  if (!Succeeded(statement.ExecDirect(MrvString().Format(u"SELECT * FROM %s", tableName)))) {
    SQLINTEGER code = 0;
    const MrvString diagnostic = statement.Diagnostic(&code);
    const std::optional<bool> there = database.LookUpTable(tableName);
    missing_ = there == false;
    if (!missing_)
      problem_ = !diagnostic.IsEmpty() ? diagnostic
                 : database.IsHeld()   ? MrvString(kInUseByAnotherProgram)
                                       : MrvString(u"unknown error");
    notADatabase_ = !problem_.IsEmpty() && database.Dialect().IsNotADatabase(code);
    return;
  }
  RowReader rows(statement);
  const int attribute = rows.BindText(1, kVersionTextWidth);
  const int value = rows.BindText(2, kVersionTextWidth);
  while (rows.Next()) {
    VersionAttribute pair{rows.Text(attribute), rows.Text(value)};
    if (!pair.attribute.IsEmpty() && !pair.value.IsEmpty()) pairs_.Add(pair);
  }
}

MrvString VlkVersionTable::GetValue(const MrvString& attribute) const {
  for (const VersionAttribute& pair : Pairs())
    if (SameText(pair.attribute, attribute)) return pair.value;
  return MrvString();
}

}  // namespace pelvar::update
