// Reading an exchange file for import: its rules with their standing against the rule base and
// the open windows, and the data tables it may bring. The file is outside input: what it may
// not change is refused here, before the user is asked anything.
#pragma once

#include "platform/db/db.h"
#include "zelmo/exchange/import_list.h"
#include "zelmo/exchange/rule_text.h"
#include "zelmo/language/host_databases.h"
#include "zelmo/rulebase/name_rules.h"
#include "zelmo/rulebase/rule_base.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelmo::exchange {

class ImportError : public std::runtime_error {
 public:
  explicit ImportError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// A rule of an exchange file in full, as storing it and showing it in a window need it.
struct ImportRow {
  std::array<QString, 10> exchangeParts;  // the rule's parts as the file holds them
  std::array<QString, 10> storedTexts;    // the same as the rule database keeps them
  QString jointId;
  QString subtypename;
  bool subRule = false;
  bool inRuleBase = false;  // the rule base has this id (letter case ignored)
  bool open = false;        // a window of the same kind shows it
  QString newName;          // given in the dialog
  QString authorName;
  QString authorText;
  QString jointName;
  QString contents;
  QString jointName2nd;
  int32_t bitmapKey = 0;
  int32_t version = 0;
  QString idProblem;  // why the id cannot be used as it is ("" when it can)

  const QString& id() const { return newName.isEmpty() ? jointId : newName; }
  // The rule in line form, as a window shows it; made when asked for.
  RuleText exchangeText() const {
    bool sub = false;
    return exchangeRuleText(exchangeParts, sub);
  }
};

struct ImportTableEntry {
  QString table;
  QString dataSource;
  bool exists = false;  // the target database has a table of that name: replaced only when confirmed
};

// The rules of names (name_rules.h): an id of a file is also refused when it looks like another
// (LookAlikeNames): one of the rule base or, unless spelt plainly itself, one of the file.
using rulebase::ruleIdProblem;
using rulebase::categoryNameProblem;
using rulebase::shownName;

// The text of an open window's rule (subRule: the sub-rule windows), when one shows it.
using OpenWindowText = std::function<std::optional<RuleText>(const QString& jointId, bool subRule)>;

// Reads what the import dialog lists of an exchange file's rules, weighing each against the
// rule base and the open windows. ImportError when the file is no exchange file.
ImportList readImportList(const QString& exchangePath, const rulebase::RuleBase& base, const QString& rulesConnection,
                          const OpenWindowText& openWindow, const std::function<void(int value, int max)>& progress = {});

// Reads the rules at the given rows of the list (in ascending order) from the file again, in
// full, each with its new name and its standing as listed. ImportError when the file no
// longer holds them as listed: it was changed since.
QList<ImportRow> readImportRows(const QString& exchangePath, const ImportList& list, const QList<int>& rows,
                                const rulebase::RuleBase& base);

// The same a batch at a time, for many rules: only the batch is held.
class ImportRowReader {
 public:
  ImportRowReader(const QString& exchangePath, const ImportList& list, QList<int> rows, const rulebase::RuleBase& base);
  ~ImportRowReader();
  // The next `most` rules of the rows given, fewer at the end and none once all are read.
  QList<ImportRow> next(qsizetype most);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Every rule of an exchange file in full: the list, then each of its rules.
QList<ImportRow> readImportRules(const QString& exchangePath, const rulebase::RuleBase& base,
                                 const QString& rulesConnection, const OpenWindowText& openWindow);

// The data tables an exchange file brings: listed in its table map, present in the file, homed
// in a database that rules can read (catalogueDatabases) and not one of the program's own tables.
// What is refused is named in refused.
QList<ImportTableEntry> readImportTables(const QString& exchangePath,
                                         const std::function<QString(const QString& dataSource)>& databasePath,
                                         const QStringList& catalogueDatabases, QStringList& refused);

// Tables that an exchange file may never replace, whatever database it names, and names that
// only look like one of them (equal once compatibility forms such as full-width letters and
// letter case are folded).
bool isProtectedTable(const QString& table);

// Why a table of an exchange file is not imported under its name, as a sentence ("" when it
// is): a protected table (isProtectedTable), or a name that categoryNameProblem refuses
// (rulebase::tableLettersProblem). Reading a file, a table is also refused when it looks like
// another (LookAlikeNames): one of its home database (homeTableLookAlike) or one of the file
// (lookAlikeFileTables).
QString tableNameProblem(const QString& table);

// The tables of an exchange file that look like another of its tables (LookAlikeNames), each
// with that one: of two look-alikes the plainly spelt one is kept, or else the first.
QHash<QString, QString> lookAlikeFileTables(const QStringList& tables);

// Why a table of an exchange file may not go into its home database under its name, as a
// sentence naming dataSource ("" when it may): home has a table it looks like without being it
// (LookAlikeNames).
QString homeTableLookAlike(const platform::db::Connection& home, const QString& table, const QString& dataSource);

// Refuses a home database that is not (or no longer) the product's database of that data source,
// such as another file put in its place, before anything is written into it: DbError
// (kNotProgramsDatabase) when it lacks the table the programs know that database by.
void requireHomeDatabase(const platform::db::Connection& home, const QString& dataSource);

}  // namespace zelmo::exchange
