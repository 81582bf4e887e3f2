// One rule as the rule database stores it: its ten parts, version, picture key, author text
// and descriptions, read for a rule window; and its stamp, which tells a save whether another
// program changed the rule since a window read it.
#pragma once

#include "platform/db/prepared_statement.h"
#include "zelmo/language/host_databases.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

namespace zelmo::rulebase {

// What a window keeps of its rule as the database held it when the window last read or wrote
// it: a digest of the values of the rule's RulesNew and Rules2nd rows that a save writes. The id
// and the row keys are left out, so that a rename keeps the stamp. Empty for a rule the database
// holds no row of.
using RuleStamp = QByteArray;

// The columns a save writes, in the order their values are given: of RulesNew (the parts P to
// NF from kWrittenParts on), and of Rules2nd.
const QStringList& rulesNewWritten();
const QStringList& rules2ndWritten();
inline constexpr int kWrittenParts = 2;

// A row a stamp is made of as read: a reader standing on it and the column at which its written
// columns begin, in their order; no reader for a row the rule lacks.
struct ReadRow {
  const platform::db::Reader* reader = nullptr;
  int from = 0;
};
RuleStamp stampOf(ReadRow rulesNew, ReadRow rules2nd);
// The stamp of the rows a save has just written with these values (none for a row the rule
// lacks), as a read of them gives it; nullopt where the database may keep a value otherwise than
// it was given (a text that reads as a number), so that only a read can tell.
std::optional<RuleStamp> stampOfWritten(const QVariantList* rulesNew, const QVariantList* rules2nd);

// The first row of an id in a table, as a save finds the row it writes: by the column's own
// collation, which folds Latin letters only and has an index, and only when that finds nothing
// by the full case fold (Cyrillic too), which reads the whole table. Its statements are
// prepared at their first use, once; a row found gives its rowid in column 0 and then `columns`.
class FirstRow {
 public:
  FirstRow(platform::db::Connection& connection, const QString& table, const QString& columns);
  // The row of the id, valid until the next find or release; nullptr when the table has none.
  const platform::db::Reader* find(const QString& id);
  // Ends the read of the row found, which would otherwise stay open while the table is written.
  void release() { row_.reset(); }

 private:
  const platform::db::Reader* first(std::optional<platform::db::PreparedStatement>& statement, const QString& where,
                                    const QString& id);

  platform::db::Connection& connection_;
  QString table_;
  QString columns_;
  std::optional<platform::db::PreparedStatement> byIndex_;
  std::optional<platform::db::PreparedStatement> byFold_;
  std::optional<platform::db::Reader> row_;
};

struct StoredRule {
  QString jointId;  // as stored
  QString subtypename;
  std::array<QString, 10> parts;  // P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF; Null as empty
  QString version;                 // trimmed text; empty when Null
  QString bitmapKey;
  QString ownerText;
  bool ownerGiven = false;
  QString jointName;
  QString contents;
  QString jointName2nd;
  RuleStamp stamp;
};

// The first RulesNew row whose id equals the id ignoring case, with the description of its
// Rules2nd row; nullopt when there is none. DbError when the database cannot be read.
std::optional<StoredRule> readStoredRule(const ConnectionStringLookup& connectionString, const QString& id);

// The stamp of the rule as the database holds it now.
RuleStamp readRuleStamp(platform::db::Connection& rules, const QString& id);
RuleStamp readRuleStamp(const ConnectionStringLookup& connectionString, const QString& id);

}  // namespace zelmo::rulebase
