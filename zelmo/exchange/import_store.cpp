// Writes what the user chose in the import dialog, item by item.
#include "zelmo/exchange/import_store.h"

#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/rulebase/rule_base_loader.h"

#include <QSet>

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

namespace {

// An imported rule's parts as they are stored.
struct StoredParts {
  std::array<QString, 10> text;
  rulebase::PartFlags has{};
};

StoredParts storedParts(const ImportRow& row) {
  StoredParts parts;
  parts.text = row.storedTexts;
  for (size_t i = 0; i < 10; ++i) parts.has[i] = !parts.text[i].isEmpty();
  return parts;
}

// Folded id -> position in a list of the rule base, for lists that grow while rules are stored.
template <typename List>
class IdIndex {
 public:
  explicit IdIndex(List& list) : list_(list) {
    for (qsizetype i = list.size() - 1; i >= 0; --i) at_.insert(platform::db::foldCase(list[i].jointId), static_cast<int>(i));
  }
  auto* find(const QString& id) {
    const auto it = at_.constFind(platform::db::foldCase(id));
    return it == at_.constEnd() ? nullptr : &list_[*it];
  }
  template <typename Record>
  auto& append(const QString& id, Record&& record) {
    at_.insert(platform::db::foldCase(id), static_cast<int>(list_.size()));
    list_.append(std::forward<Record>(record));
    return list_.last();
  }

 private:
  List& list_;
  QHash<QString, int> at_;
};

// Writes imported rules into the rule database inside the transaction its caller holds. Rows
// of an id are found ignoring letter case (Cyrillic too) through maps built by one pass over
// each table, and statements are prepared once, so a large import costs about what copying
// its rows does.
class RuleWriter {
 public:
  explicit RuleWriter(Connection& db)
      : db_(db),
        updateRule_(db, QStringLiteral("UPDATE RulesNew SET JointID = ?, JointName = ?, Contents = ?, Subtypename = ?, Version = ?, "
                                       "BitmapKey = ?, P = ?, Q = ?, D = ?, A = ?, T = ?, TPQ = ?, TPG = ?, TPS = ?, Convert = ?, "
                                       "NF = ?, OwnerText = coalesce(?, OwnerText) WHERE rowid = ?")),
        insertRule_(db, QStringLiteral("INSERT INTO RulesNew (JointID, JointName, Contents, Subtypename, Version, BitmapKey, P, Q, D, "
                                       "A, T, TPQ, TPG, TPS, Convert, NF, OwnerText) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                       "RETURNING rowid")),
        update2nd_(db, QStringLiteral("UPDATE Rules2nd SET JointID = ?, Subtypename = ?, JointName = ? WHERE rowid = ?")),
        insert2nd_(db, QStringLiteral("INSERT INTO Rules2nd (JointID, Subtypename, JointName) VALUES (?, ?, ?) RETURNING rowid")),
        insertCategory_(db, QStringLiteral("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, '-')")),
        savepoint_(db, QStringLiteral("SAVEPOINT imported_rule")),
        release_(db, QStringLiteral("RELEASE imported_rule")),
        rollbackTo_(db, QStringLiteral("ROLLBACK TO imported_rule")),
        rules_(rowids(QStringLiteral("RulesNew"))),
        seconds_(rowids(QStringLiteral("Rules2nd"))) {
    Reader names(db, QStringLiteral("SELECT Subtypename FROM RulesSubtypes"));
    while (names.next()) categories_.insert(platform::db::foldCase(names.text(0)));
  }

  // Writes one rule inside a savepoint: on failure none of its rows stay and DbError is thrown.
  void write(const ImportRow& row, const StoredParts& parts) {
    savepoint_.execute();
    const QString category = platform::db::foldCase(row.subtypename);
    const bool newCategory = !categories_.contains(category);
    try {
      if (newCategory) insertCategory_.execute({row.subtypename});
      categories_.insert(category);
      writeRows(row, parts);
      release_.execute();
    } catch (const DbError&) {
      if (newCategory) categories_.remove(category);
      rollbackTo_.execute();
      release_.execute();
      throw;
    }
  }

 private:
  QHash<QString, qint64> rowids(const QString& table) {
    QHash<QString, qint64> map;
    Reader ids(db_, QStringLiteral("SELECT JointID, rowid FROM %1 ORDER BY rowid").arg(table));
    while (ids.next()) {
      const QString id = platform::db::foldCase(ids.text(0));
      if (!map.contains(id)) map.insert(id, ids.integer(1));
    }
    return map;
  }

  // Updates the first row of the id, or adds one and remembers it.
  void upsert(QHash<QString, qint64>& rowids, platform::db::PreparedStatement& update,
              platform::db::PreparedStatement& insert, const QString& id, QVariantList values) {
    const QString key = platform::db::foldCase(id);
    if (const auto rowid = rowids.constFind(key); rowid != rowids.constEnd()) {
      values.append(*rowid);
      if (update.execute(values) > 0) return;
    }
    if (values.size() > insert.parameterCount()) values.removeLast();
    Reader added = insert.query(values);  // the row is written at the first step
    added.next();
    rowids.insert(key, added.integer(0));
  }

  void writeRows(const ImportRow& row, const StoredParts& parts) {
    const QString id = row.id();
    QVariantList values = {id,
                           row.jointName.isEmpty() ? QStringLiteral("-") : row.jointName,
                           row.contents.isEmpty() ? QStringLiteral("-") : row.contents,
                           row.subtypename,
                           row.version,
                           row.bitmapKey > 0 ? row.bitmapKey : 0};
    for (const QString& part : parts.text) values.append(nullIfEmpty(part));
    values.append(nullIfEmpty(row.authorText));
    upsert(rules_, updateRule_, insertRule_, id, values);
    upsert(seconds_, update2nd_, insert2nd_, id,
           {id, row.subtypename, row.jointName2nd.isEmpty() ? QStringLiteral(" ") : row.jointName2nd.toUpper()});
  }

  Connection& db_;
  platform::db::PreparedStatement updateRule_, insertRule_, update2nd_, insert2nd_, insertCategory_;
  platform::db::PreparedStatement savepoint_, release_, rollbackTo_;
  QHash<QString, qint64> rules_, seconds_;  // folded id -> the first row of that id
  QSet<QString> categories_;                // folded names of RulesSubtypes
};

// Brings the rule base, trees and windows up to date with rules the database now holds.
class MemoryFollower {
 public:
  MemoryFollower(rulebase::RuleBase& base, const StoreViews& views, qsizetype adding)
      : base_(base), views_(views), rules_(base.ruleTable), subRules_(base.subRuleList), completeRules_(base.completeRuleList) {
    base.ruleTable.reserve(base.ruleTable.size() + adding);
    base.completeRuleList.reserve(base.completeRuleList.size() + adding);
    base.subRuleList.reserve(base.subRuleList.size() + adding);
  }

  void follow(const ImportRow& row, const StoredParts& parts) {
    const QString id = row.id();
    if (base_.findCategory(row.subtypename) < 0) {
      base_.categoryTable.append({row.subtypename, {}, {}, {}});
      if (views_.categoryAdded) views_.categoryAdded(row.subtypename);
    }
    rulebase::RuleRecord* existing = rules_.find(id);
    rulebase::RuleRecord& entry = existing ? *existing : rules_.append(id, rulebase::RuleRecord{});
    entry.jointId = id;
    entry.subtypename = row.subtypename;
    entry.has = parts.has;
    entry.pText = parts.text[0];
    entry.jointName2nd = row.jointName2nd;
    entry.contents = row.contents;
    entry.jointName = row.jointName;
    entry.ownerText = row.authorText;
    entry.version = row.version;
    entry.bitmapKey = row.bitmapKey;
    entry.dependsOn = rulebase::findCalledSubRules(parts.text[0]);
    entry.usedBy.clear();  // found again when the rule base is next worked out
    const bool added = !existing;
    if (row.subRule) {
      const rulebase::SubRuleRecord record{id, row.subtypename, parts.has[0], parts.text[0], entry.usedBy, entry.dependsOn, row.version, row.authorText};
      if (auto* at = subRules_.find(id)) *at = record;
      else if (added) subRules_.append(id, record);
    } else {
      const rulebase::CompleteRuleRecord record{id, row.subtypename, parts.has, parts.text[0], entry.usedBy, entry.dependsOn, row.version, row.authorText, row.bitmapKey};
      if (auto* at = completeRules_.find(id)) *at = record;
      else if (added) completeRules_.append(id, record);
    }
    const int category = base_.findCategory(row.subtypename);
    if (added && category >= 0) base_.categoryTable[category].rules.append(id);
    if (added && views_.ruleAdded) views_.ruleAdded(id, row.subtypename, row.subRule);
    if (row.open && row.newName.isEmpty() && views_.markWindowModified) views_.markWindowModified(id, row.subRule);
  }

 private:
  rulebase::RuleBase& base_;
  const StoreViews& views_;
  IdIndex<decltype(rulebase::RuleBase::ruleTable)> rules_;
  IdIndex<decltype(rulebase::RuleBase::subRuleList)> subRules_;
  IdIndex<decltype(rulebase::RuleBase::completeRuleList)> completeRules_;
};

}  // namespace

StoreResult storeImportedRules(const QList<const ImportRow*>& rows, const QString& rulesConnection, rulebase::RuleBase& base,
                               const StoreViews& views, const std::function<void(int done)>& progress) {
  StoreResult result;
  QList<std::pair<const ImportRow*, StoredParts>> written;
  written.reserve(rows.size());
  try {
    Connection rules(rulesConnection);
    platform::db::Transaction transaction(rules);
    RuleWriter writer(rules);
    int done = 0;
    for (const ImportRow* row : rows) {
      if (progress) progress(++done);
      StoredParts parts = storedParts(*row);
      try {
        writer.write(*row, parts);
        written.append({row, std::move(parts)});
      } catch (const DbError& e) {
        result.failures.append(QStringLiteral("%1: %2").arg(row->id(), e.message()));
      }
    }
    transaction.commit();
  } catch (const DbError& e) {
    // Nothing was stored: every rule is named, and memory stays as it was.
    result.failures.clear();
    for (const ImportRow* row : rows) result.failures.append(QStringLiteral("%1: %2").arg(row->id(), e.message()));
    return result;
  }
  // The database holds the rules: now memory, trees and windows follow.
  MemoryFollower follower(base, views, written.size());
  for (const auto& [row, parts] : written) {
    follower.follow(*row, parts);
    result.stored.append(row->id());
  }
  return result;
}

}  // namespace zelmo::exchange
