// Writes what the user chose in the import dialog, item by item.
#include "zelmo/exchange/import_store.h"

#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/rulebase/rule_base_loader.h"

namespace zelmo::exchange {
namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Reader;

// Runs one item in its own transaction; a failure is rolled back and returned as a line.
QString inTransaction(Connection& db, const QString& item, const std::function<void()>& work) {
  try {
    platform::db::Transaction transaction(db);
    work();
    transaction.commit();
    return {};
  } catch (const DbError& e) {
    return QStringLiteral("%1: %2").arg(item, e.message());
  }
}

QVariant nullIfEmpty(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Updates the row whose JointID equals id ignoring case, or adds one; values by column.
void upsertRule(Connection& db, const QString& table, const QString& id, const QStringList& columns, const QVariantList& values) {
  QStringList sets;
  for (const QString& c : columns) sets.append(platform::db::quoteIdentifier(c) + QStringLiteral(" = ?"));
  QVariantList params = values;
  params.append(id);
  const int changed = db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT rowid FROM %1 WHERE ulower(JointID) = ulower(?) LIMIT 1)")
                                     .arg(table, sets.join(QStringLiteral(", "))),
                                 params);
  if (changed > 0) return;
  QStringList names, marks;
  for (const QString& c : columns) names.append(platform::db::quoteIdentifier(c)), marks.append(QStringLiteral("?"));
  db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), values);
}

int findIgnoringCase(const auto& list, const QString& id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].jointId.compare(id, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

QStringList importTables(const QString& exchangePath, const QList<ImportTableEntry>& tables,
                         const std::function<QString(const QString&)>& databasePath,
                         const std::function<bool(const ImportTableEntry&)>& confirmReplace,
                         const std::function<void(int)>& progress) {
  QStringList failures;
  Connection file = Connection::openReadOnly(exchangePath);
  int done = 0;
  for (const ImportTableEntry& entry : tables) {
    if (progress) progress(++done);
    if (isProtectedTable(entry.table)) continue;  // never offered; kept out all the same
    try {
      Connection home(databasePath(entry.dataSource));
      const QString existing = home.findTable(entry.table);
      if (!existing.isEmpty() && !(confirmReplace && confirmReplace(entry))) continue;
      const QString failure = inTransaction(home, entry.table, [&] {
        if (!existing.isEmpty()) home.execute(QStringLiteral("DROP TABLE %1").arg(platform::db::quoteIdentifier(existing)));
        writeTableDefinition(file, home, entry.table, entry.table);
        copyRows(file, entry.table, home, entry.table);
      });
      if (!failure.isEmpty()) failures.append(failure);
    } catch (const DbError& e) {
      failures.append(QStringLiteral("%1: %2").arg(entry.table, e.message()));
    }
  }
  return failures;
}

QStringList importMessages(const QString& exchangePath, const QString& controlStructurePath) {
  QStringList failures;
  Connection file = Connection::openReadOnly(exchangePath);
  if (file.findTable(QStringLiteral("ErrorMessages")).isEmpty()) return {};
  Connection control(controlStructurePath);
  const QStringList columns = control.columnNames(control.requireTable(QStringLiteral("ErrorMessages")));
  Reader rows(file, QStringLiteral("SELECT * FROM ErrorMessages WHERE ErrorClass IN ('GUI', 'UPS') AND ErrorType = 'PRP'"));
  QStringList names, marks;
  QList<int> indexes;
  for (int i = 0; i < rows.columnCount(); ++i)
    if (columns.contains(rows.columnName(i), Qt::CaseInsensitive) && !names.contains(platform::db::quoteIdentifier(rows.columnName(i)))) {
      indexes.append(i);
      names.append(platform::db::quoteIdentifier(rows.columnName(i)));
      marks.append(QStringLiteral("?"));
    }
  const int classColumn = rows.columnIndex(QStringLiteral("ErrorClass")), numberColumn = rows.columnIndex(QStringLiteral("ErrorNumber"));
  while (rows.next()) {
    QVariantList values;
    for (int i : indexes) values.append(rows.value(i));
    const QString item = QStringLiteral("%1 %2").arg(rows.text(classColumn), rows.text(numberColumn));
    const QString failure = inTransaction(control, item, [&] {
      control.execute(QStringLiteral("DELETE FROM ErrorMessages WHERE ErrorClass = ? AND ErrorNumber = ? AND ErrorType = 'PRP'"),
                      {rows.value(classColumn), rows.value(numberColumn)});
      control.execute(QStringLiteral("INSERT INTO ErrorMessages (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), values);
    });
    if (!failure.isEmpty()) failures.append(failure);
  }
  return failures;
}

QStringList importSubtypes(const QString& exchangePath, const QString& rulesPath) {
  QStringList failures;
  Connection file = Connection::openReadOnly(exchangePath);
  if (file.findTable(QStringLiteral("RulesSubtypes")).isEmpty()) return {};
  Connection rules(rulesPath);
  Reader rows(file, QStringLiteral("SELECT Subtypename, Description FROM RulesSubtypes"));
  while (rows.next()) {
    const QString name = rows.text(0);
    if (name.trimmed().isEmpty()) continue;
    const QString failure = inTransaction(rules, name, [&] {
      rules.execute(QStringLiteral("DELETE FROM RulesSubtypes WHERE ulower(Subtypename) = ulower(?)"), {name});
      rules.execute(QStringLiteral("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, ?)"), {name, rows.value(1)});
    });
    if (!failure.isEmpty()) failures.append(failure);
  }
  return failures;
}

void storeImportedRule(const ImportRow& row, const QString& rulesConnection, rulebase::RuleBase& base, const StoreViews& views) {
  const QString id = row.id();
  std::array<QString, 10> parts;
  rulebase::PartFlags has{};
  for (int i = 0; i < 10; ++i) {
    parts[static_cast<size_t>(i)] = partText(row.exchangeText, language::kPartNames[i]).trimmed();
    has[static_cast<size_t>(i)] = !parts[static_cast<size_t>(i)].isEmpty();
  }
  const bool newCategory = base.findCategory(row.subtypename) < 0 &&
                           std::none_of(base.categoryTable.begin(), base.categoryTable.end(), [&](const rulebase::CategoryRecord& c) {
                             return c.subtypename.compare(row.subtypename, Qt::CaseInsensitive) == 0;
                           });

  Connection rules(rulesConnection);
  {
    platform::db::Transaction transaction(rules);
    if (newCategory && !rules.scalar(QStringLiteral("SELECT count(*) FROM RulesSubtypes WHERE ulower(Subtypename) = ulower(?)"), {row.subtypename}).toInt())
      rules.execute(QStringLiteral("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, '-')"), {row.subtypename});
    QVariantList values = {id,
                           row.jointName.isEmpty() ? QStringLiteral("-") : row.jointName,
                           row.contents.isEmpty() ? QStringLiteral("-") : row.contents,
                           row.subtypename,
                           row.version,
                           row.bitmapKey > 0 ? row.bitmapKey : 0};
    QStringList columns = {"JointID", "JointName", "Contents", "Subtypename", "Version", "BitmapKey"};
    for (int i = 0; i < 10; ++i) {
      columns.append(language::kPartNames[i]);
      values.append(nullIfEmpty(parts[static_cast<size_t>(i)]));
    }
    if (!row.authorText.isEmpty()) columns.append(QStringLiteral("OwnerText")), values.append(row.authorText);
    upsertRule(rules, QStringLiteral("RulesNew"), id, columns, values);
    upsertRule(rules, QStringLiteral("Rules2nd"), id, {"JointID", "Subtypename", "JointName"},
               {id, row.subtypename, row.jointName2nd.isEmpty() ? QStringLiteral(" ") : row.jointName2nd.toUpper()});
    transaction.commit();
  }

  // The database holds the rule: now memory, trees and windows follow.
  if (newCategory) {
    base.categoryTable.append({row.subtypename, {}, {}, {}});
    if (views.categoryAdded) views.categoryAdded(row.subtypename);
  }
  const int existing = findIgnoringCase(base.ruleTable, id);
  rulebase::RuleRecord& entry = existing >= 0 ? base.ruleTable[existing] : base.ruleTable.emplace_back();
  entry.jointId = id;
  entry.subtypename = row.subtypename;
  entry.has = has;
  entry.pText = parts[0];
  entry.jointName2nd = row.jointName2nd;
  entry.contents = row.contents;
  entry.jointName = row.jointName;
  entry.ownerText = row.authorText;
  entry.version = row.version;
  entry.bitmapKey = row.bitmapKey;
  entry.dependsOn = rulebase::findCalledSubRules(parts[0]);
  entry.usedBy = QStringList{QString()};
  const bool added = existing < 0;
  if (row.subRule) {
    const int at = findIgnoringCase(base.subRuleList, id);
    if (at < 0 && added) base.subRuleList.append({id, row.subtypename, has[0], parts[0], entry.usedBy, entry.dependsOn, row.version, row.authorText});
    else if (at >= 0) base.subRuleList[at] = {id, row.subtypename, has[0], parts[0], entry.usedBy, entry.dependsOn, row.version, row.authorText};
  } else {
    const rulebase::CompleteRuleRecord record{id, row.subtypename, has, parts[0], entry.usedBy, entry.dependsOn, row.version, row.authorText, row.bitmapKey};
    const int at = findIgnoringCase(base.completeRuleList, id);
    if (at < 0 && added) base.completeRuleList.append(record);
    else if (at >= 0) base.completeRuleList[at] = record;
  }
  const int category = base.findCategory(row.subtypename);
  if (added && category >= 0) base.categoryTable[category].rules.append(id);
  if (added && views.ruleAdded) views.ruleAdded(id, row.subtypename, row.subRule);
  if (row.open && row.newName.isEmpty() && views.markWindowModified) views.markWindowModified(id, row.subRule);
}

}  // namespace zelmo::exchange
