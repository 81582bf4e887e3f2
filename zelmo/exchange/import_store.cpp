// Writes what the user chose in the import dialog, item by item.
#include "zelmo/exchange/import_store.h"

#include "platform/db/inserted_rowid.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "platform/db/utf8_texts.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/language/token_rows.h"
#include "zelmo/rulebase/look_alike_names.h"
#include "zelmo/rulebase/name_rules.h"
#include "zelmo/rulebase/rule_base_loader.h"
#include "zelmo/rulebase/saved_not_durable.h"
#include "zelmo/rulebase/stored_form.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace zelmo::exchange {
namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Reader;

// Keeps the disk's warning on a change stored but not made durable, once per step: `done` says
// what was stored.
void keepNotDurable(QStringList* notDurable, const QString& done) {
  if (!notDurable) return;
  if (const QString warning = rulebase::savedNotDurable(done); !notDurable->contains(warning))
    notDurable->append(warning);
}

// Runs one item in its own transaction; a failure is rolled back and returned as a line. A
// database another program holds stops the import (DbError): each further item would wait again.
// A commit that the disk could not make durable stored the item.
QString inTransaction(Connection& db, const QString& item, const QString& done, QStringList* notDurable,
                      const std::function<void()>& work) {
  try {
    platform::db::Transaction transaction(db);
    work();
    transaction.commit();
    return {};
  } catch (const DbError& e) {
    if (e.inUse()) throw;
    if (e.committed()) {
      keepNotDurable(notDurable, done);
      return {};
    }
    return QStringLiteral("%1: %2").arg(item, itemFailure(e));
  }
}

// The names of a column of the rule database, as names that new ones must not pass for.
rulebase::LookAlikeNames knownNames(Connection& rules, const QString& query) {
  rulebase::LookAlikeNames names;
  Reader rows(rules, query);
  while (rows.next()) names.add(rows.text(0));
  return names;
}

rulebase::LookAlikeNames categoryNames(Connection& rules) {
  return knownNames(rules, QStringLiteral("SELECT Subtypename FROM RulesSubtypes"));
}

// Why a name cannot name a new category: categoryNameProblem, or it looks like a category
// of the rule database.
QString newCategoryProblem(const rulebase::LookAlikeNames& categories, const QString& name) {
  if (QString problem = categoryNameProblem(name); !problem.isEmpty()) return problem;
  const QString known = categories.lookAlikeOf(name);
  return known.isEmpty() ? QString() : rulebase::categoryLookAlikeProblem(known);
}

// Why a rule cannot be stored for a part longer than the rule database keeps, in the words a
// save gives: stored all the same, it could never be saved again ("" when every part fits).
QString tooLongPart(const ImportRow& row) {
  for (size_t part = 0; part < row.storedTexts.size(); ++part) {
    const QString& name = language::kPartNames[static_cast<qsizetype>(part)];
    if (QString problem = rulebase::tooLongProblem(rulebase::storedPartForm(row.storedTexts[part], name), name); !problem.isEmpty())
      return problem;
  }
  return {};
}

}  // namespace

QStringList importTables(const QString& exchangePath, const QList<ImportTableEntry>& tables,
                         const std::function<QString(const QString&)>& databasePath,
                         const std::function<bool(const ImportTableEntry&)>& confirmReplace,
                         const std::function<void(int)>& progress, QStringList* stored, QStringList* notDurable) {
  QStringList failures;
  Connection file = openExchangeFile(exchangePath);
  const QHash<QString, QString> lookAlikes = lookAlikeFileTables(file.tableNames());
  int done = 0;
  for (const ImportTableEntry& entry : tables) {
    if (progress) progress(++done);
    // Never offered; kept out all the same.
    if (!tableNameProblem(entry.table).isEmpty() || lookAlikes.contains(entry.table)) continue;
    try {
      Connection home(databasePath(entry.dataSource));
      requireHomeDatabase(home, entry.dataSource);
      if (const QString problem = homeTableLookAlike(home, entry.table, entry.dataSource); !problem.isEmpty()) {
        failures.append(QStringLiteral("%1: %2").arg(shownName(entry.table), problem));
        continue;
      }
      const QString existing = home.findTable(entry.table);
      if (!existing.isEmpty() && !(confirmReplace && confirmReplace(entry))) continue;
      const QString failure =
          inTransaction(home, entry.table, QStringLiteral("The tables were imported"), notDurable, [&] {
            // Another file may have been copied into its place while the user was asked.
            requireHomeDatabase(home, entry.dataSource);
            if (!existing.isEmpty())
              home.execute(QStringLiteral("DROP TABLE %1").arg(platform::db::quoteIdentifier(existing)));
            writeTableDefinition(file, home, entry.table, entry.table);
            copyRows(file, entry.table, home, entry.table);
          });
      if (!failure.isEmpty()) failures.append(failure);
      else if (stored) stored->append(entry.table);
    } catch (const DbError& e) {
      if (e.inUse()) throw;
      failures.append(QStringLiteral("%1: %2").arg(entry.table, itemFailure(e)));
    }
  }
  return failures;
}

QStringList importMessages(const QString& exchangePath, const QString& controlStructurePath, QStringList* notDurable) {
  QStringList failures;
  Connection file = openExchangeFile(exchangePath);
  const QString table = file.findTable(QStringLiteral("ErrorMessages"));
  if (table.isEmpty()) return {};
  // A text is found by these three: without any of them no row of the file can replace one.
  QStringList missing;
  const QStringList fileColumns = file.columnNames(table);
  for (const QString& key : {QStringLiteral("ErrorClass"), QStringLiteral("ErrorType"), QStringLiteral("ErrorNumber")})
    if (!fileColumns.contains(key, Qt::CaseInsensitive)) missing.append(key);
  if (!missing.isEmpty())
    return {QStringLiteral("%1: the file's table lacks the column%2 %3, so none of its dialog texts was imported.")
                .arg(table, missing.size() > 1 ? QStringLiteral("s") : QString(), missing.join(QStringLiteral(", ")))};
  try {
    Connection control(controlStructurePath);
    const QStringList columns = control.columnNames(control.requireTable(QStringLiteral("ErrorMessages")));
    Reader rows(file, QStringLiteral("SELECT * FROM %1 WHERE ErrorClass IN ('GUI', 'UPS') AND ErrorType = 'PRP'")
                          .arg(platform::db::quoteIdentifier(table)));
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
      const QString failure =
          inTransaction(control, item, QStringLiteral("The dialog texts were imported"), notDurable, [&] {
            control.execute(
                QStringLiteral(
                    "DELETE FROM ErrorMessages WHERE ErrorClass = ? AND ErrorNumber = ? AND ErrorType = 'PRP'"),
                {rows.value(classColumn), rows.value(numberColumn)});
            control.execute(QStringLiteral("INSERT INTO ErrorMessages (%1) VALUES (%2)")
                                .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                            values);
          });
      if (!failure.isEmpty()) failures.append(failure);
    }
  } catch (const DbError& e) {
    if (e.inUse()) throw;
    failures.append(QStringLiteral("%1: %2").arg(table, itemFailure(e)));
  }
  return failures;
}

namespace {

// Copies the file's categories into the rule database inside the transaction its caller holds,
// each in a savepoint: a category that cannot be written leaves nothing and is named.
QStringList copySubtypes(Connection& file, Connection& rules) {
  QStringList failures;
  if (file.findTable(QStringLiteral("RulesSubtypes")).isEmpty()) return {};
  rulebase::LookAlikeNames categories = categoryNames(rules);
  Reader rows(file, QStringLiteral("SELECT Subtypename, Description FROM RulesSubtypes"));
  while (rows.next()) {
    const QString name = rows.text(0);
    // A category the rule database has is replaced whatever its name; a new one needs a plain name.
    if (const QString problem = newCategoryProblem(categories, name);
        !problem.isEmpty() && (name.trimmed().isEmpty() ||
                               rules.scalar(QStringLiteral("SELECT 1 FROM RulesSubtypes WHERE ulower(Subtypename) = ulower(?)"), {name}).isNull())) {
      failures.append(QStringLiteral("category %1: %2").arg(shownName(name), problem));
      continue;
    }
    rules.execute(QStringLiteral("SAVEPOINT imported_category"));
    try {
      rules.execute(QStringLiteral("DELETE FROM RulesSubtypes WHERE ulower(Subtypename) = ulower(?)"), {name});
      rules.execute(QStringLiteral("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, ?)"), {name, rows.value(1)});
      rules.execute(QStringLiteral("RELEASE imported_category"));
      categories.add(name);
    } catch (const DbError& e) {
      // Another program's lock, or SQLite undid the whole transaction: nothing more is written.
      if (e.inUse() || !rules.inTransaction()) throw;
      rules.execute(QStringLiteral("ROLLBACK TO imported_category"));
      rules.execute(QStringLiteral("RELEASE imported_category"));
      failures.append(QStringLiteral("%1: %2").arg(name, itemFailure(e)));
    }
  }
  return failures;
}

}  // namespace

QStringList importSubtypes(const QString& exchangePath, const QString& rulesPath, QStringList* notDurable) {
  Connection file = openExchangeFile(exchangePath);
  if (file.findTable(QStringLiteral("RulesSubtypes")).isEmpty()) return {};
  QStringList failures;
  try {
    Connection rules(rulesPath);
    platform::db::Transaction transaction(rules);
    failures = copySubtypes(file, rules);
    transaction.commit();
    return failures;
  } catch (const DbError& e) {
    if (e.inUse()) throw;
    if (e.committed()) {
      keepNotDurable(notDurable, QStringLiteral("The categories were imported"));
      return failures;
    }
    return {QStringLiteral("RulesSubtypes: %1").arg(itemFailure(e))};
  }
}

namespace {

// An imported rule's parts as they are stored, and its id folded once for every lookup.
struct StoredParts {
  std::array<QString, 10> text;
  rulebase::PartFlags has{};
  QString key;
};

StoredParts storedParts(const ImportRow& row) {
  StoredParts parts;
  parts.text = row.storedTexts;
  for (size_t i = 0; i < 10; ++i) parts.has[i] = !parts.text[i].isEmpty();
  parts.key = platform::db::foldCase(row.id());
  return parts;
}

// What the rule base and the views take from a rule once it is stored: kept from its writing
// to the commit in place of the whole rule, so that a large import holds only these.
struct WrittenRule {
  WrittenRule(const ImportRow& row, const StoredParts& parts)
      : id(row.id()), key(parts.key), subtypename(row.subtypename), pText(parts.text[0]), jointName2nd(row.jointName2nd),
        contents(row.contents), jointName(row.jointName), authorText(row.authorText), has(parts.has), version(row.version),
        bitmapKey(row.bitmapKey), subRule(row.subRule),
        shown(row.open && row.newName.isEmpty() ? std::make_shared<const std::array<QString, 10>>(parts.text) : nullptr) {}

  QString id, key, subtypename, pText, jointName2nd, contents, jointName, authorText;
  rulebase::PartFlags has;
  int32_t version, bitmapKey;
  bool subRule;
  // The parts as stored, kept only when an open window shows the rule under its id (a few).
  std::shared_ptr<const std::array<QString, 10>> shown;
};

// Folded id -> position in a list of the rule base, for lists that grow while rules are stored.
// Lookups take the id folded already (foldCase).
template <typename List>
class IdIndex {
 public:
  IdIndex(List& list, qsizetype adding) : list_(list) {
    at_.reserve(list.size() + adding);
    for (qsizetype i = list.size() - 1; i >= 0; --i) at_.insert(platform::db::foldCase(list[i].jointId), static_cast<int>(i));
  }
  auto* find(const QString& key) {
    const auto it = at_.constFind(key);
    return it == at_.constEnd() ? nullptr : &list_[*it];
  }
  template <typename Record>
  auto& append(const QString& key, Record&& record) {
    at_.insert(key, static_cast<int>(list_.size()));
    list_.append(std::forward<Record>(record));
    return list_.last();
  }

 private:
  List& list_;
  QHash<QString, int> at_;
};

// A text that the rule database keeps even when empty: a missing one as an empty text.
QString keptText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// A text that the rule database leaves out when empty: an empty one as a null text (Null).
QString textOrNull(const QString& text) { return text.isEmpty() ? QString() : text; }

// Binds texts as UTF-8 encoded into one buffer per parameter, kept here from rule to rule:
// once the buffers have grown, binding a value allocates nothing, neither here nor in SQLite.
class KeptTexts {
 public:
  // Binds text to parameter index of statement (a null text as Null); the buffer stays as it
  // is until the same index is bound again.
  void bind(platform::db::PreparedStatement& statement, int index, const QString& text) {
    platform::db::Utf8Texts& buffer = buffers_[static_cast<size_t>(index)];
    buffer.reset(text.size());
    statement.bindUtf8Kept(index, buffer.add(text));
  }

 private:
  std::array<platform::db::Utf8Texts, 18> buffers_;  // by parameter index
};

// Writes imported rules into the rule database inside the transaction its caller holds. Rows
// of an id are found ignoring letter case (Cyrillic too) through maps built by one pass over
// each table, and statements are prepared once and bound value by value, so a large import
// costs about what copying its rows does.
class RuleWriter {
 public:
  // adding: about how many rules will be written.
  RuleWriter(Connection& db, qsizetype adding)
      : db_(db),
        rule_{{db, QStringLiteral("UPDATE RulesNew SET JointID = ?1, JointName = ?2, Contents = ?3, Subtypename = ?4, Version = ?5, "
                                  "BitmapKey = ?6, P = ?7, Q = ?8, D = ?9, A = ?10, T = ?11, TPQ = ?12, TPG = ?13, TPS = ?14, "
                                  "Convert = ?15, NF = ?16, OwnerText = coalesce(?17, OwnerText) WHERE rowid = ?18")},
              {db, QStringLiteral("INSERT INTO RulesNew (JointID, JointName, Contents, Subtypename, Version, BitmapKey, P, Q, D, "
                                  "A, T, TPQ, TPG, TPS, Convert, NF, OwnerText) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                  "?11, ?12, ?13, ?14, ?15, ?16, ?17)")},
              rowids(QStringLiteral("RulesNew"), adding),
              {}},
        second_{{db, QStringLiteral("UPDATE Rules2nd SET JointID = ?1, Subtypename = ?2, JointName = ?3 WHERE rowid = ?4")},
                {db, QStringLiteral("INSERT INTO Rules2nd (JointID, Subtypename, JointName) VALUES (?1, ?2, ?3)")},
                rowids(QStringLiteral("Rules2nd"), adding),
                {}},
        insertCategory_(db, QStringLiteral("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, '-')")),
        savepoint_(db, QStringLiteral("SAVEPOINT imported_rule")),
        release_(db, QStringLiteral("RELEASE imported_rule")),
        rollbackTo_(db, QStringLiteral("ROLLBACK TO imported_rule")) {
    Reader names(db, QStringLiteral("SELECT Subtypename FROM RulesSubtypes"));
    while (names.next()) categories_.insert(platform::db::foldCase(names.text(0)));
  }

  // The rule database has this category (letter case ignored).
  bool hasCategory(const QString& category) const { return categories_.contains(platform::db::foldCase(category)); }

  // Writes one rule inside a savepoint: on failure none of its rows stay and DbError is thrown.
  void write(const ImportRow& row, const StoredParts& parts) {
    savepoint_.execute();
    const QString category = platform::db::foldCase(row.subtypename);
    const bool newCategory = !categories_.contains(category);
    const bool newRule = !rule_.rowids.contains(parts.key), new2nd = !second_.rowids.contains(parts.key);
    try {
      if (newCategory) {
        insertCategory_.bindText(1, keptText(row.subtypename));
        insertCategory_.execute();
        categories_.insert(category);
      }
      writeRows(row, parts);
      release_.execute();
    } catch (const DbError&) {
      // SQLite has undone the whole transaction: the caller stops, nothing is left to undo here.
      if (!db_.inTransaction()) throw;
      // The rows added are undone: their rowids go back to SQLite for the next rows.
      if (newCategory) categories_.remove(category);
      if (newRule) rule_.rowids.remove(parts.key);
      if (new2nd) second_.rowids.remove(parts.key);
      rollbackTo_.execute();
      release_.execute();
      throw;
    }
  }

 private:
  // The statements of one table and the first row of each (folded) id in it. The update's
  // last parameter is the row's rowid; the ones before it are the insert's, in its order.
  struct Table {
    platform::db::PreparedStatement update, insert;
    QHash<QString, qint64> rowids;
    KeptTexts texts;  // the texts bound to either statement
  };

  QHash<QString, qint64> rowids(const QString& table, qsizetype adding) {
    QHash<QString, qint64> map;
    map.reserve(db_.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong() + adding);
    Reader ids(db_, QStringLiteral("SELECT JointID, rowid FROM %1 ORDER BY rowid").arg(table));
    while (ids.next()) {
      const QString id = platform::db::foldCase(ids.text(0));
      if (!map.contains(id)) map.insert(id, ids.integer(1));
    }
    return map;
  }

  // Updates the first row of the id, or adds one and remembers it; bind(statement, texts)
  // binds the row's values, which both statements take first and alike.
  template <typename Bind>
  void upsert(Table& table, const QString& key, const Bind& bind) {
    if (const auto rowid = table.rowids.constFind(key); rowid != table.rowids.constEnd()) {
      bind(table.update, table.texts);
      table.update.bind(table.update.parameterCount(), *rowid);
      if (table.update.execute() > 0) return;
    }
    bind(table.insert, table.texts);
    table.insert.execute();
    table.rowids.insert(key, platform::db::lastInsertRowid(db_));
  }

  void writeRows(const ImportRow& row, const StoredParts& parts) {
    const QString& id = row.id();
    const QString& key = parts.key;
    upsert(rule_, key, [&](platform::db::PreparedStatement& s, KeptTexts& texts) {
      texts.bind(s, 1, keptText(id));
      texts.bind(s, 2, row.jointName.isEmpty() ? QStringLiteral("-") : row.jointName);
      texts.bind(s, 3, row.contents.isEmpty() ? QStringLiteral("-") : row.contents);
      texts.bind(s, 4, keptText(row.subtypename));
      s.bind(5, row.version);
      s.bind(6, row.bitmapKey > 0 ? row.bitmapKey : 0);
      for (int i = 0; i < 10; ++i) texts.bind(s, 7 + i, textOrNull(parts.text[static_cast<size_t>(i)]));
      texts.bind(s, 17, textOrNull(row.authorText));
    });
    const QString name2nd = row.jointName2nd.isEmpty() ? QStringLiteral(" ") : row.jointName2nd.toUpper();
    upsert(second_, key, [&](platform::db::PreparedStatement& s, KeptTexts& texts) {
      texts.bind(s, 1, keptText(id));
      texts.bind(s, 2, keptText(row.subtypename));
      texts.bind(s, 3, name2nd);
    });
  }

  Connection& db_;
  Table rule_, second_;
  platform::db::PreparedStatement insertCategory_;
  platform::db::PreparedStatement savepoint_, release_, rollbackTo_;
  QSet<QString> categories_;  // folded names of RulesSubtypes
};

// Brings the rule base, trees and windows up to date with rules the database now holds.
class MemoryFollower {
 public:
  MemoryFollower(rulebase::RuleBase& base, const StoreViews& views, qsizetype adding)
      : base_(base), views_(views), rules_(base.ruleTable, adding), subRules_(base.subRuleList, adding),
        completeRules_(base.completeRuleList, adding) {
    base.ruleTable.reserve(base.ruleTable.size() + adding);
    base.completeRuleList.reserve(base.completeRuleList.size() + adding);
    base.subRuleList.reserve(base.subRuleList.size() + adding);
  }

  void follow(const WrittenRule& rule, const rulebase::RuleStamp& stamp) {
    const QString& id = rule.id;
    int category = base_.findCategory(rule.subtypename);
    // The database holds categories ignoring letter case: one that differs only so is that one.
    for (qsizetype i = 0; category < 0 && i < base_.categoryTable.size(); ++i)
      if (platform::db::foldCase(base_.categoryTable[i].subtypename) == platform::db::foldCase(rule.subtypename))
        category = static_cast<int>(i);
    if (category < 0) {
      category = static_cast<int>(base_.categoryTable.size());
      base_.categoryTable.append({rule.subtypename, {}, {}, {}});
      if (views_.categoryAdded) views_.categoryAdded(rule.subtypename);
    }
    rulebase::RuleRecord* existing = rules_.find(rule.key);
    rulebase::RuleRecord& entry = existing ? *existing : rules_.append(rule.key, rulebase::RuleRecord{});
    entry.jointId = id;
    entry.subtypename = rule.subtypename;
    entry.has = rule.has;
    entry.pText = rule.pText;
    entry.jointName2nd = rule.jointName2nd;
    entry.contents = rule.contents;
    entry.jointName = rule.jointName;
    entry.ownerText = rule.authorText;
    entry.version = rule.version;
    entry.bitmapKey = rule.bitmapKey;
    entry.dependsOn = rulebase::findCalledSubRules(rule.pText);
    entry.usedBy.clear();  // found again when the rule base is next worked out
    const bool added = !existing;
    if (rule.subRule) {
      const rulebase::SubRuleRecord record{id, rule.subtypename, rule.has[0], rule.pText, entry.usedBy, entry.dependsOn, rule.version, rule.authorText};
      if (auto* at = subRules_.find(rule.key)) *at = record;
      else if (added) subRules_.append(rule.key, record);
    } else {
      const rulebase::CompleteRuleRecord record{id, rule.subtypename, rule.has, rule.pText, entry.usedBy, entry.dependsOn, rule.version, rule.authorText, rule.bitmapKey};
      if (auto* at = completeRules_.find(rule.key)) *at = record;
      else if (added) completeRules_.append(rule.key, record);
    }
    if (added) base_.categoryTable[category].rules.append(id);
    if (added && views_.ruleAdded) views_.ruleAdded(id, rule.subtypename, rule.subRule);
    if (rule.shown && views_.windowShowsStored)
      views_.windowShowsStored({id, rule.subRule, *rule.shown, rule.version, rule.bitmapKey > 0 ? rule.bitmapKey : 0,
                                rule.authorText, rule.jointName, rule.contents, rule.jointName2nd, stamp});
  }

 private:
  rulebase::RuleBase& base_;
  const StoreViews& views_;
  IdIndex<decltype(rulebase::RuleBase::ruleTable)> rules_;
  IdIndex<decltype(rulebase::RuleBase::subRuleList)> subRules_;
  IdIndex<decltype(rulebase::RuleBase::completeRuleList)> completeRules_;
};

// The database holds the rules: now memory, trees and windows follow.
StoreResult followStored(const QList<WrittenRule>& written, rulebase::RuleBase& base, const StoreViews& views,
                         StoreResult& result, const QString& notDurable = {}) {
  MemoryFollower follower(base, views, written.size());
  for (const WrittenRule& rule : written) {
    follower.follow(rule, result.stamps.value(rule.id));
    result.stored.append(rule.id);
  }
  result.notDurable = notDurable;
  return result;
}

// Stores rules given a batch at a time, about `count` of them: nextRows() gives the next batch
// (valid until it is called again), none at the end. first(), when given, writes inside the
// same transaction before the rules and returns its failures.
StoreResult storeInBatches(const std::function<QList<const ImportRow*>()>& nextRows, qsizetype count, const QString& rulesConnection,
                           rulebase::RuleBase& base, const StoreViews& views, const std::function<void(int done)>& progress,
                           const std::function<QStringList(Connection&)>& first = {}) {
  StoreResult result;
  QList<WrittenRule> written;
  written.reserve(count);
  QStringList ids;  // of every rule given: all are named when nothing is stored
  ids.reserve(count);
  try {
    Connection rules(rulesConnection);
    platform::db::Transaction transaction(rules);
    if (first) result.failures += first(rules);
    RuleWriter writer(rules, count);
    rulebase::LookAlikeNames knownIds = knownNames(rules, QStringLiteral("SELECT JointID FROM RulesNew")), categories = categoryNames(rules);
    int done = 0;
    for (QList<const ImportRow*> rows = nextRows(); !rows.isEmpty(); rows = nextRows()) {
      for (const ImportRow* row : rows) ids.append(row->id());
      for (const ImportRow* row : rows) {
        if (progress) progress(++done);
        // What reading the file found against the id holds as long as the rule keeps it.
        if (const QString problem = row->newName.isEmpty() && !row->idProblem.isEmpty() ? row->idProblem : ruleIdProblem(row->id());
            !problem.isEmpty()) {
          result.failures.append(rulebase::refusalLine(row->id(), problem));
          continue;
        }
        if (const QString known = knownIds.lookAlikeOf(row->id()); !known.isEmpty()) {
          result.failures.append(rulebase::refusalLine(row->id(), rulebase::ruleLookAlikeProblem(known)));
          continue;
        }
        if (const QString problem = tooLongPart(*row); !problem.isEmpty()) {
          result.failures.append(QStringLiteral("%1: %2").arg(row->id(), problem));
          continue;
        }
        if (row->subtypename.trimmed().isEmpty()) {
          result.failures.append(QStringLiteral("%1: the rule has no category in the file").arg(row->id()));
          continue;
        }
        // A rule may join a category the rule database has, whatever its name; a new one needs a plain name.
        if (const QString problem = newCategoryProblem(categories, row->subtypename); !problem.isEmpty() && !writer.hasCategory(row->subtypename)) {
          result.failures.append(QStringLiteral("%1: its category %2 cannot be added: %3").arg(row->id(), shownName(row->subtypename), problem));
          continue;
        }
        const StoredParts parts = storedParts(*row);
        try {
          writer.write(*row, parts);
          knownIds.add(row->id());
          categories.add(row->subtypename);
          written.append(WrittenRule(*row, parts));
        } catch (const DbError& e) {
          // Another program's lock: each further rule would wait for it again.
          if (e.inUse()) throw;
          // A full disk, say: SQLite has undone every rule written so far, and nothing may follow.
          if (!rules.inTransaction())
            throw DbError(QStringLiteral("%1, and SQLite undid the whole import").arg(itemFailure(e)), e.sqliteCode());
          result.failures.append(QStringLiteral("%1: %2").arg(row->id(), itemFailure(e)));
        }
      }
    }
    // The windows' stamps are read in the transaction that stores what they show.
    for (const WrittenRule& rule : written)
      if (rule.shown || (views.willShow && views.willShow(rule.id)))
        result.stamps.insert(rule.id, rulebase::readRuleStamp(rules, rule.id));
    transaction.commit();
  } catch (const DbError& e) {
    // A database another program holds stops the whole import, told once by the caller.
    if (e.inUse()) throw;
    if (e.committed())
      return followStored(written, base, views, result,
                          rulebase::savedNotDurable(QStringLiteral("The rules were imported")));
    // Nothing was stored: every rule is named, those not yet given too, and memory stays as it was.
    for (QList<const ImportRow*> rows = nextRows(); !rows.isEmpty(); rows = nextRows())
      for (const ImportRow* row : rows) ids.append(row->id());
    result.failures.clear();
    result.stamps.clear();
    for (const QString& id : ids) result.failures.append(QStringLiteral("%1: %2").arg(id, itemFailure(e)));
    return result;
  }
  return followStored(written, base, views, result);
}

}  // namespace

StoreResult storeImportedRules(const QList<const ImportRow*>& rows, const QString& rulesConnection, rulebase::RuleBase& base,
                               const StoreViews& views, const std::function<void(int done)>& progress) {
  bool given = false;
  const auto all = [&] { return std::exchange(given, true) ? QList<const ImportRow*>() : rows; };
  return storeInBatches(all, rows.size(), rulesConnection, base, views, progress);
}

StoreResult storeImportedRules(const QString& exchangePath, const ImportList& list, const QList<int>& rows,
                               const QString& rulesConnection, rulebase::RuleBase& base, const StoreViews& views,
                               const std::function<void(int done)>& progress, bool withCategories) {
  constexpr qsizetype kBatch = 1000;  // rules read at a time: a batch of large rules is still a few megabytes
  ImportRowReader reader(exchangePath, list, rows, base);
  QList<ImportRow> batch;
  const auto next = [&] {
    batch = reader.next(kBatch);
    QList<const ImportRow*> given;
    given.reserve(batch.size());
    for (const ImportRow& row : batch) given.append(&row);
    return given;
  };
  std::optional<Connection> file;
  const auto categories = [&](Connection& rules) {
    file.emplace(openExchangeFile(exchangePath));
    return copySubtypes(*file, rules);
  };
  return storeInBatches(next, rows.size(), rulesConnection, base, views, progress,
                        withCategories ? std::function<QStringList(Connection&)>(categories) : nullptr);
}

}  // namespace zelmo::exchange
