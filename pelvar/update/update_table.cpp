// Reading, selecting and expanding the rows of a patch's "UpdateTable".
#include "pelvar/update/update_table.h"

#include "pelvar/update/mrv_database.h"
#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

constexpr int kUpdateTextWidth = 50;

bool StartsWithIgnoringCase(const MrvString& text, const MrvString& start) {
  return text.Length() >= start.Length() && SameText(text.Left(start.Length()), start);
}

bool EndsWithIgnoringCase(const MrvString& text, const MrvString& end) {
  return text.Length() >= end.Length() && SameText(text.Right(end.Length()), end);
}

UpdateTableRow WithTables(const UpdateTableRow& row, const MrvString& source, const MrvString& target) {
  UpdateTableRow expanded = row;
  expanded.sourceTable = source;
  expanded.targetTable = target;
  return expanded;
}

}  // namespace

UpdateTable::UpdateTable(MrvDatabase& patch) {
  MrvString table = u"UpdateTable";
  MrvString languageTable;
  if (patch.Info().ResolveLanguageTable(table, languageTable) && !languageTable.IsEmpty() && patch.TableExists(languageTable))
    table = languageTable;
  OdbcStatement statement(patch.ConnectionHandle());
  if (!statement.IsValid() ||
      !Succeeded(statement.ExecDirect(u"SELECT * FROM " + patch.Dialect().Quote(table) + u" ORDER BY [ID]")))
    return;
  RowReader rows(statement);
  const int database = rows.BindText(2, kUpdateTextWidth);
  const int source = rows.BindText(3, kUpdateTextWidth);
  const int target = rows.BindText(4, kUpdateTextWidth);
  const int deleteRecords = rows.BindInteger(5);
  const int recreate = rows.BindInteger(6);
  const int createIfMissing = rows.BindInteger(7);
  while (rows.Next())
    rows_.Add(UpdateTableRow{rows.Text(database), rows.Text(source), rows.Text(target), rows.Integer(deleteRecords) != 0,
                             rows.Integer(recreate) != 0, rows.Integer(createIfMissing) != 0});
}

UpdateTableRows UpdateTable::SelectRows(MrvDatabase& patch, MrvDatabase& target) const {
  UpdateTableRows relations;  // in reverse ID order
  UpdateTableRows others;
  for (const UpdateTableRow& row : rows_) {
    if (!SameText(row.databaseName, target.GetName())) continue;
    if (SameText(row.targetTable, u"InfoTableRelations")) {
      UpdateTableRows front;
      front.Add(row);
      for (const UpdateTableRow& earlier : relations) front.Add(earlier);
      relations = std::move(front);
    } else {
      ExpandRow(row, patch, target, others);
    }
  }
  for (const UpdateTableRow& row : others) relations.Add(row);
  return relations;
}

void UpdateTable::ExpandRow(const UpdateTableRow& row, MrvDatabase& patch, MrvDatabase& target, UpdateTableRows& result) {
  const StringArray sources = ExpandTableName(row.sourceTable, patch);
  const StringArray targets = ExpandTableName(row.targetTable, target);
  if (sources.Count() > 0 && targets.Count() > 0) {
    for (const MrvString& s : sources)
      for (const MrvString& t : targets) result.Add(WithTables(row, s, t));
  } else if (sources.Count() > 0) {
    for (const MrvString& s : sources) result.Add(WithTables(row, s, row.targetTable));
  } else if (targets.Count() > 0) {
    for (const MrvString& t : targets) result.Add(WithTables(row, row.sourceTable, t));
  } else {
    result.Add(row);
  }
}

StringArray UpdateTable::ExpandTableName(const MrvString& pattern, MrvDatabase& database) {
  StringArray names;
  int star = -1;
  for (int i = 0; i < pattern.Length(); ++i)
    if (pattern[i] == u'*') star = i;
  if (star <= 0) return names;
  const MrvString prefix = pattern.Left(star);
  const MrvString suffix = pattern.SubString(star + 1);
  for (const MrvString& name : database.ListTables())
    if (StartsWithIgnoringCase(name, prefix) && (suffix.IsEmpty() || EndsWithIgnoringCase(name, suffix))) names.Add(name);
  return names;
}

}  // namespace pelvar::update
