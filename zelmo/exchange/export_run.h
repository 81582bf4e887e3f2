// The export run: choose the file, collect the rules and what they reach, let the user confirm,
// write the exchange file and say how it went. Windows and boxes are reached through ports so
// the run is tested without a screen.
#pragma once

#include "zelmo/exchange/export_writer.h"
#include "zelmo/language/host_databases.h"
#include "zelmo/language/reference_lists.h"
#include "zelmo/rulebase/rule_base.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zelmo::exchange {

// What the confirmation dialog shows and the user leaves ticked.
struct ExportChoice {
  QList<ExportRecord> rules;
  QStringList tables;
  bool messages = false;
};

struct ExportEnvironment {
  const rulebase::RuleBase* ruleBase = nullptr;
  language::ReferenceLists* referenceLists = nullptr;  // its table catalogue is reloaded first
  ConnectionStringLookup connectionString;            // "MirelRules", "MirelZelmo", ...
  // The data sources of the rule base's list (name compared ignoring case); "" when unknown.
  std::function<QString(const QString& dataSource)> databasePath;
  // The rule of an open rule window with the unsaved texts of its editors, when one shows it.
  std::function<std::optional<ExportRecord>(const QString& jointId)> openWindowRule;

  // The save dialog: the chosen path, or nothing when cancelled.
  std::function<std::optional<QString>()> chooseFile;
  // The confirmation dialog: false when cancelled; otherwise choice holds what stays ticked.
  std::function<bool(ExportChoice& choice)> confirm;
  // The progress window: show(min, max, textNumber), value(v), hide().
  std::function<void(int min, int max, int textNumber)> showProgress;
  std::function<void(int value, int textNumber)> setProgress;
  std::function<void()> hideProgress;
  // An information box with a text of MessageTexts (number) or a composed text.
  std::function<void(const QString& text)> inform;
  std::function<QString(int number)> messageText;
};

enum class ExportMode { Actual, Select };

// Runs one export. Mode Actual exports the rule of the active window (activeRule, taken with
// its editor texts); mode Select the named rules from the rule base. Returns the written
// file's path, or nothing when the user cancelled, nothing was chosen or it failed (the user
// was told why).
std::optional<QString> exportRules(ExportMode mode, const std::optional<ExportRecord>& activeRule,
                                   const QStringList& names, const ExportEnvironment& env);

// Reads rules for export from the rule database: one pass over the table, in one read
// transaction, keeps every rule's row as stored (texts in UTF-8, decoded only when that rule is
// read), so an export of many rules reads the table once rather than seeking it once per rule.
// Ids are found ignoring letter case (Cyrillic too); the first row of an id counts.
class RuleReader {
 public:
  explicit RuleReader(const QString& rulesConnection);
  // The rule of that id; nothing when no row has it. A sub-rule brings only its P part.
  // ExportError for a rule whose stored version is no whole 32-bit number.
  std::optional<ExportRecord> read(const QString& jointId, bool subRule);

 private:
  std::shared_ptr<StoredRuleRows> rows_ = std::make_shared<StoredRuleRows>();
  QHash<QByteArray, qsizetype> byId_;  // folded id (UTF-8) -> its first row
  QHash<qsizetype, QString> unfitVersions_;  // row -> its version as stored, for the few that do not fit
};

// One rule read as RuleReader reads it.
std::optional<ExportRecord> readRuleForExport(const QString& rulesConnection, const QString& jointId, bool subRule);

// The table-function names (upper case) of "TablesWithTables" in the environment's database;
// empty when the database or the table cannot be read.
QStringList readTablesWithTables(const QString& zelmoConnection);

}  // namespace zelmo::exchange
