// Carrying an import out: data tables, dialog texts and categories copied into the host's
// databases, and chosen rules stored into the rule database and the rule base in memory.
// Each item is one transaction; a failed item leaves its old rows in place and is reported
// at the end, and the other items still go through. A database that another program holds
// (DbError::inUse, after one wait) stops them all: the DbError reaches the caller. A commit
// whose change is in the file but that the disk could not make durable (DbError::committed)
// counts as stored; the warning is kept in `notDurable`, when given, once per step.
#pragma once

#include "zelmo/exchange/import_reader.h"
#include "zelmo/rulebase/stored_rule.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace zelmo::exchange {

// Copies each chosen table into its home database, replacing one of that name in the same
// transaction. Tables that exist are replaced only when confirmReplace says yes. Returns the
// failures, one line each; `stored`, when given, receives the tables written, so that nobody is
// told of tables stored where none was.
QStringList importTables(const QString& exchangePath, const QList<ImportTableEntry>& tables,
                         const std::function<QString(const QString& dataSource)>& databasePath,
                         const std::function<bool(const ImportTableEntry&)>& confirmReplace,
                         const std::function<void(int done)>& progress = {}, QStringList* stored = nullptr,
                         QStringList* notDurable = nullptr);

// Copies the dialog texts of the file (prompt and caption rows: classes "GUI" and "UPS", type
// "PRP") into the control-structure database, each replacing every row of the same class and
// number. Other rows of the file are left out.
QStringList importMessages(const QString& exchangePath, const QString& controlStructurePath,
                           QStringList* notDurable = nullptr);

// Copies the file's categories into the rule database in one transaction, each replacing the
// row of the same name. A new category needs a plain name (categoryNameProblem) that looks like
// no category there; a category that cannot be written is named and the others are stored.
QStringList importSubtypes(const QString& exchangePath, const QString& rulesPath, QStringList* notDurable = nullptr);

// A rule just stored that an open window shows under its id, with what of it a window holds.
struct StoredRule {
  QString id;
  bool subRule = false;
  std::array<QString, 10> texts;  // its parts as the rule database keeps them
  int32_t version = 0;
  int32_t bitmapKey = 0;  // 0 for none
  QString authorText, jointName, contents, jointName2nd;
  rulebase::RuleStamp stamp = {};  // the rule as stored, for the window to compare at its next save
};

// What storing a rule changes beside the database: the trees and the open windows.
struct StoreViews {
  std::function<void(const QString& category)> categoryAdded;
  std::function<void(const QString& id, const QString& category, bool subRule)> ruleAdded;
  // A window that shows the rule stored is saved when it holds the rule as stored, else
  // modified: its text differs from the database's.
  std::function<void(const StoredRule& rule)> windowShowsStored;
  // The caller opens a window on the rule after the store: its stamp is read with the store,
  // so that nothing another program saves meanwhile passes for what the window shows.
  std::function<bool(const QString& id)> willShow = {};
};

struct StoreResult {
  QStringList stored;    // ids of the rules now in the database, in the order given
  QStringList failures;  // "id: what failed", one line each
  // Of the stored rules that a window shows or willShow named: the rule as stored.
  QHash<QString, rulebase::RuleStamp> stamps = {};
  // The disk's warning when the commit was not made durable.
  QString notDurable = {};
};

// Stores imported rules into the rule database through one connection and one transaction
// (RulesNew, Rules2nd and missing categories). Each rule is written inside its own savepoint:
// a rule whose rows cannot be written leaves none of them and is named in failures, and the
// others are stored all the same; so is a rule without a category. When SQLite undoes the
// whole transaction (a full disk, say) or it cannot commit, the store stops there, nothing is
// stored and every rule is named. A rule whose id (its new name, when it has one) cannot name a
// rule (ruleIdProblem) or looks like one of the rule database, or whose new category would look
// like one there, is not stored and named with the reason. Only after the commit do the
// rule base and the views follow, and only for the stored rules. A rule database that another
// program holds stores nothing and is a DbError (inUse), after one wait.
StoreResult storeImportedRules(const QList<const ImportRow*>& rows, const QString& rulesConnection, rulebase::RuleBase& base,
                               const StoreViews& views = {}, const std::function<void(int done)>& progress = {});
// The same for the rules at the given rows of the list (ascending), read again from the exchange
// file a batch at a time (ImportRowReader): of a large import only a batch is held, and of each
// rule written what the rule base takes. ImportError, with nothing stored, when the file no
// longer holds the rules as listed. withCategories: the file's categories are copied first, as
// importSubtypes copies them, in the same transaction, so that they are stored with the rules
// or not at all.
StoreResult storeImportedRules(const QString& exchangePath, const ImportList& list, const QList<int>& rows,
                               const QString& rulesConnection, rulebase::RuleBase& base, const StoreViews& views = {},
                               const std::function<void(int done)>& progress = {}, bool withCategories = false);

}  // namespace zelmo::exchange
