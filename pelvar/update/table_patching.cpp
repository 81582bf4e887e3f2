// Carrying one patch's tables into one product database: create, re-create, delete records,
// update or insert, as each update row says.
#include <string>

#include "pelvar/report_message.h"
#include "pelvar/update/mrv_patch_database.h"
#include "pelvar/update/prepared_statements.h"
#include "pelvar/update/row_copy.h"
#include "pelvar/update/sql_statements.h"
#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

// A value longer than its column's buffer would be written cut: the patch stops instead.
bool FetchedWhole(TableDefinition& row) {
  MrvString column;
  if (row.AfterFetch(&column)) return true;
  ReportMessage(MrvString().Format(u"Value of column %s in table %s is longer than the column allows", column, row.GetName()));
  return false;
}

// Runs a SELECT on the patch; reports when the table cannot be read.
bool ReadPatchTable(OdbcStatement& select, const MrvString& sql, const MrvString& table, const MrvString& patch) {
  if (Succeeded(select.ExecDirect(sql))) return true;
  ReportMessage(MrvString().Format(u"Unable to read table %s of patch database %s", table, patch));
  return false;
}

}  // namespace

MrvPatchDatabase::MrvPatchDatabase(const MrvString& connectionString, const MrvString& name, int language)
    : MrvDatabase(connectionString, name, language, Role::Patch), updateTable_(std::make_unique<UpdateTable>(*this)) {}

MrvPatchDatabase::~MrvPatchDatabase() = default;

bool MrvPatchDatabase::ApplyTo(MrvDatabase* target) {
  if (!target) return true;
  currentTarget_ = target;
  // The first failure ends the patch: the transaction is rolled back anyway, and after some
  // failures (a full disk) the database has already ended it, so later statements would run
  // outside it, each committed on its own.
  bool applied = true;
  for (const UpdateTableRow& row : updateTable_->SelectRows(*this, *target))
    if (!PatchTable(row) || target->GivenUp()) {
      applied = false;
      break;
    }
  currentTarget_ = nullptr;
  return applied;
}

bool MrvPatchDatabase::PatchTable(const UpdateTableRow& row) {
  MrvDatabase& target = *currentTarget_;
  MrvString sourceName = row.sourceTable;
  Info().ResolveLanguageTable(row.sourceTable, sourceName);
  if (!TableExists(sourceName)) {
    ReportMessage(MrvString().Format(u"Source table %s not found in patch database", sourceName));
    return true;
  }
  const bool targetExisted = target.TableExists(row.targetTable);
  if (!targetExisted && (row.deleteRecords || !(row.recreate || row.createIfMissing))) {
    ReportMessage(MrvString().Format(u"Target table %s not found in database %s", row.targetTable, target.GetName()));
    return true;
  }
  // The profile database keeps every language's columns; the others only the user's.
  const std::unique_ptr<TableDefinition> source =
      ReadTableDefinition(sourceName, !SameText(row.databaseName, u"MirelProfiles2010"));
  ReadKeyInfo(row.targetTable, *source);

  // Drop and create run inside the target's transaction: a table whose replacement cannot be
  // created comes back when the transaction is rolled back.
  if (row.recreate && targetExisted && !target.DropTable(row.targetTable)) return false;
  const bool create = row.recreate || (row.createIfMissing && !targetExisted);
  std::unique_ptr<TableDefinition> targetDefinition;
  if (create) {
    targetDefinition = std::make_unique<TableDefinition>(*source);
    targetDefinition->SetName(row.targetTable);
    const MrvString sql = BuildCreateTableSql(*targetDefinition, target.Dialect());
    if (!target.ExecuteSql(sql)) {
      if (!target.GivenUp())
        ReportMessage(MrvString().Format(u"Unable to create table %s\nSql:%s", row.targetTable, sql));
      return false;
    }
  } else {
    targetDefinition = target.ReadTableDefinition(row.targetTable, false);
    ReadKeyInfo(row.targetTable, *targetDefinition);
  }

  // A re-created table is filled from the source whatever the other flags say.
  if (row.deleteRecords && !create) return DeleteRecords(*source, *targetDefinition);
  if (row.createIfMissing && !create) return true;
  return CopyRows(*source, *targetDefinition, create);
}

bool MrvPatchDatabase::CopyRows(TableDefinition& source, TableDefinition& target, bool insertOnly) {
  OdbcStatement select(ConnectionHandle());
  if (!ReadPatchTable(select, BuildSelectSql(source, Dialect()), source.GetName(), GetName())) return false;
  source.BindColumns(select.Handle());
  MrvDatabase& product = *currentTarget_;
  const SqlDialect& dialect = product.Dialect();
  // A row whose key the target does not hold goes straight to INSERT (the UPDATE would match
  // nothing), and new rows are inserted many to a statement; queued rows are inserted before
  // the next UPDATE, so that changes keep the order of the source rows.
  std::unique_ptr<TargetKeys> keys;
  if (!insertOnly) keys = std::make_unique<TargetKeys>(product, source, target);
  PreparedStatements updates(product, PreparedStatements::NoMatch::Told), inserts(product);
  InsertBatch newRows(product);
  while (Succeeded(select.Fetch())) {
    if (!FetchedWhole(source)) return false;
    const std::string shape = RowShape(source);
    auto& insert = inserts.Get(shape, [&] { return BuildInsertSql(source, target, dialect); });
    if (insertOnly || (keys->IsUsable() && keys->AddIfNew(keys->CurrentKey()))) {
      if (!newRows.Add(insert)) return false;
      continue;
    }
    if (!newRows.Flush()) return false;
    auto& update = updates.Get(shape, [&] { return BuildUpdateSql(source, target, dialect); });
    const Outcome updated = updates.Run(update);
    if (updated == Outcome::Done) continue;
    // A row the UPDATE cannot take is tried as an INSERT, unless the failure may have ended the
    // transaction.
    if (updated == Outcome::Failed && update.prepared && !IsConstraintFailure(*update.statement)) {
      ReportStatementFailure(WithValues(update.built), *update.statement);
      return false;
    }
    if (inserts.Run(insert) == Outcome::Failed) {
      ReportStatementFailure(WithValues(insert.built), *insert.statement);
      return false;
    }
  }
  return newRows.Flush();
}

bool MrvPatchDatabase::DeleteRecords(TableDefinition& source, TableDefinition& target) {
  OdbcStatement select(ConnectionHandle());
  TableDefinition* row = &source;  // the definition each fetch fills
  if (source.HasKey()) {
    // The target's key columns, in the target's order, read from the source by name: each
    // fetched value lands in the column it is compared with.
    std::vector<const ColumnDefinition*> keys;
    for (int i = 0; i < target.Count(); ++i)
      if (target.Column(i).IsKey()) keys.push_back(&target.Column(i));
    if (!ReadPatchTable(select, BuildSelectSql(keys, source.GetName(), Dialect()), source.GetName(), GetName())) return false;
    SQLUSMALLINT number = 0;
    for (int i = 0; i < target.Count(); ++i)
      if (target.Column(i).IsKey()) target.Column(i).Bind(select.Handle(), ++number);
    row = &target;
  } else {
    if (!ReadPatchTable(select, BuildSelectSql(source, Dialect()), source.GetName(), GetName())) return false;
    source.BindColumns(select.Handle());
  }
  const SqlDialect& dialect = currentTarget_->Dialect();
  PreparedStatements deletes(*currentTarget_);
  while (Succeeded(select.Fetch())) {
    if (!FetchedWhole(*row)) return false;
    auto& statement = deletes.Get(RowShape(*row), [&] {
      return row == &target ? BuildDeleteSql(target, dialect) : BuildDeleteByMatchSql(source, target, dialect);
    });
    if (deletes.Run(statement) == Outcome::Failed) {
      ReportStatementFailure(MrvString().Format(u"Unable to delete record! SQL = '%s'", WithValues(statement.built)), *statement.statement);
      return false;
    }
  }
  return true;
}

void MrvPatchDatabase::ReadKeyInfo(const MrvString& table, TableDefinition& definition) {
  if (SameText(table, u"InfoTableRelations")) {
    if (definition.Count() > 0) definition.Column(0).SetKey();
    return;
  }
  bool found = false;
  OdbcStatement statement(currentTarget_->ConnectionHandle());
  const std::vector<MrvString> parameters{table};
  if (Succeeded(statement.Prepare(u"SELECT [ColumnName],[TypeProperty] FROM [InfoTableRelations] WHERE [TableName] = ?"))) {
    statement.BindTextParameters(parameters);
    if (Succeeded(statement.Execute())) {
      RowReader rows(statement);
      const int column = rows.BindText(1, 255);
      const int property = rows.BindText(2, 255);
      while (rows.Next())
        if ((SameText(rows.Text(property), u"PrimaryKey") || SameText(rows.Text(property), u"Unique")) &&
            definition.MarkKeyColumn(rows.Text(column)))
          found = true;
    }
  }
  statement.CloseCursor();
  if (found) return;
  ReportMessage(MrvString().Format(u"Unable to read PrimaryKey or Unique info for table %s!\n.First column will be marked as PK!", table));
  if (definition.Count() > 0) definition.Column(0).SetKey();
}

}  // namespace pelvar::update
