// Writing rules to the rule database: one rule's RulesNew and Rules2nd rows, a rename (copy
// then delete), a delete and a new category, each in one transaction.
#pragma once

#include "zelmo/language/host_databases.h"
#include "zelmo/rulebase/stored_rule.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>

namespace platform::db {
class Connection;
}

namespace zelmo::saving {

// The parts of one rule as they are written. Parts are in editor order (P, Q, D, A, T, TPQ,
// TPG, TPS, Convert, NF) and already in their stored form.
struct RuleSaveRecord {
  QString jointName;     // short description (RulesNew)
  QString contents;      // long description
  QString jointName2nd;  // description kept in Rules2nd
  std::array<QString, 10> parts;
  QString ownerText;
  int32_t bitmapKey = 0;
  double version = 0;
};

// How the caller expects the rule to be written: a first save inserts, a known rule updates.
// A missing row is inserted either way.
enum class WriteMode { New, Edit };

// What became of the RulesNew row: an emptied rule loses it and stays as an empty rule
// (Rules2nd only); a new rule without any part gets no RulesNew row.
enum class RowChange { Inserted, Updated, Deleted, None };

// Writes both rows of the rule in one transaction and gives what happened to the RulesNew
// row. Ids are compared ignoring letter case, as the database does. DbError when the database
// refuses anything; it is then unchanged.
RowChange writeRule(const ConnectionStringLookup& connectionString, const QString& id, const QString& category,
                    const RuleSaveRecord& record, WriteMode mode);

// A rule's rows as the database holds them (rulebase::FirstRow), read before they are
// written over.
struct StoredRows {
  QVariant rulesNewKey;  // null when the rule has no such row
  QVariant rules2ndKey;
  std::array<QVariant, 10> parts;  // of the RulesNew row, in editor order; null where Null
  rulebase::RuleStamp stamp;
};

// Writes rules' rows inside the caller's transaction on the rule database, with statements
// prepared once for every rule it writes.
class RuleRowWriter {
 public:
  explicit RuleRowWriter(platform::db::Connection& rules);
  ~RuleRowWriter();
  RuleRowWriter(const RuleRowWriter&) = delete;
  RuleRowWriter& operator=(const RuleRowWriter&) = delete;
  StoredRows read(const QString& id);
  // As writeRule, without a transaction of its own, over the rows `stored` (read(id) in the
  // same transaction); `written`, when given, receives the rule's stamp as now stored.
  RowChange write(const QString& id, const QString& category, const RuleSaveRecord& record, WriteMode mode,
                  const StoredRows& stored, rulebase::RuleStamp* written = nullptr);
  RowChange write(const QString& id, const QString& category, const RuleSaveRecord& record, WriteMode mode) {
    return write(id, category, record, mode, read(id));
  }

 private:
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

// Deletes the rule's RulesNew and Rules2nd rows; the number of RulesNew rows removed.
int deleteRuleRows(const ConnectionStringLookup& connectionString, const QString& id);

// Copies the rule's rows under the new id and then deletes the old ones, all in one
// transaction. Rows the new id has already are replaced only when they are as `newIdStamp`
// says (another program saved a rule of that name since the caller looked: empty for none);
// otherwise nothing changes and the rows' stamp is given back, for the caller to ask about.
struct RenameResult {
  enum Outcome { Renamed, NoSuchRule, NewIdStored } outcome = Renamed;
  rulebase::RuleStamp newIdStamp = {};  // of NewIdStored: the rows the new id has
};
RenameResult renameRuleRows(const ConnectionStringLookup& connectionString, const QString& oldId, const QString& newId,
                            const rulebase::RuleStamp& newIdStamp = {});

// Adds a RulesSubtypes row; an empty description is stored as "-". DbError on failure.
void addCategoryRow(const ConnectionStringLookup& connectionString, const QString& name, const QString& description);
void addCategoryRow(platform::db::Connection& rules, const QString& name, const QString& description);

}  // namespace zelmo::saving
