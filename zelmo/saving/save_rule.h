// Saving the rule of one rule window: whether and under which name it is saved, the checks,
// the one-transaction write, and then the in-memory rule base. Free of widgets: the window is
// read into a WindowRule and the questions go through SaveQuestions.
#pragma once

#include "zelmo/language/host_databases.h"
#include "zelmo/rulebase/rule_base.h"
#include "zelmo/rulebase/stored_rule.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zelmo::saving {

// What the save reads of a rule window.
struct WindowRule {
  bool complete = true;  // a complete-rule window; else a sub-rule window
  QString id;
  bool neverNamed = false;
  QString category;
  bool modified = false;
  std::array<QString, 10> parts;  // a sub rule has only P
  QString version;
  QString bitmapKey;
  QString ownerText;
  QString jointName;
  QString contents;
  QString jointName2nd;
  // The rule as the database held it when the window last read or saved it: a save that finds
  // it stored otherwise asks before it overwrites another program's change.
  rulebase::RuleStamp storedStamp;
};

// Who asks: the Save command, Save As, the Save All dialog (no question) or a closing window.
enum class SaveCall { Save, SaveAs, SaveAll, Closing };

enum class SaveResult {
  Saved,      // written; the window is saved under `id` and `category`
  NotSaved,   // nothing to save, or the user chose not to save (No): nothing is lost
  Cancelled,  // the user cancelled: a closing window stays open
  Failed,     // the user wanted it saved and it was not; the window keeps its edits
};

struct SaveReport {
  SaveResult result = SaveResult::NotSaved;
  QString id;
  QString category;
  bool placeChanged = false;  // saved as a new rule, or into another category: the trees change
  QString version = {};       // of a complete rule saved: the version written, as reading the rule shows it
  QString bitmapKey = {};     // of a complete rule saved: the picture key written ("5x" was 5)
  rulebase::RuleStamp stamp = {};  // of a rule saved: the rule as now stored, for the window to keep
};

enum class SaveAnswer { Yes, No, Cancel };

// How another program left a rule since a window read it: changed, deleted, or saved under a
// name that was free then (a new rule's, Save As's or a rename's).
enum class StoredChange { Changed, Deleted, Added };

// The dialogs and boxes the save needs. Dialogs check the names they give back.
class SaveQuestions {
 public:
  virtual ~SaveQuestions() = default;
  // Names a never-named window and picks its category; nullopt when cancelled.
  struct Naming {
    QString id;
    QString category;
  };
  virtual std::optional<Naming> nameNewRule(const WindowRule& rule) = 0;
  // A new name for Save As; nullopt when cancelled.
  virtual std::optional<QString> saveAsName(const WindowRule& rule) = 0;
  virtual SaveAnswer askSave(const QString& id, bool cancelAllowed) = 0;
  // The rule's part Q differs from its category: save anyway?
  virtual bool saveDespiteCategory(const QString& category) = 0;
  // Another program changed the stored rule since the window read it: overwrite it?
  virtual bool overwriteStored(const QString& id, StoredChange change) = 0;
  // Tells why nothing was saved.
  virtual void tell(const QString& text) = 0;
};

// The rule database, the rule base and the open windows' rule ids the save works with.
struct SaveContext {
  ConnectionStringLookup connectionString;
  rulebase::RuleBase& base;
  QStringList openRuleIds;  // of the named open windows; a rule's own id there is not in its way
};

// The whole save of one window. Database failures are told through `tell` and give Failed;
// the database and the rule base are then as they were. A rule another program changed since
// the window read it (its stamp) is written only after overwriteStored says yes; a No saves
// nothing of it (NotSaved) and is told. A commit whose change is in the file but that the disk
// could not make durable is a save (the warning is told).
SaveReport saveRuleWindow(SaveContext& context, const WindowRule& rule, SaveCall call, SaveQuestions& questions);

// Saves several windows, one report each in their order. The questions are asked first; then
// every rule is written in one transaction, each compared there with its stamp. A rule the
// database refuses is told and reported Failed, and the others are saved without it; when the
// transaction cannot begin or commit, none is saved. A rule another program changed is asked
// about with no lock held, and the transaction is made again. The rule base changes only with
// what was committed.
QList<SaveReport> saveRuleWindows(SaveContext& context, const QList<WindowRule>& rules, SaveCall call,
                                  SaveQuestions& questions);

// The whole-number part of the number a rule window's Key of Bitmap or Version box begins with
// (as Val reads it), as a save and an export take it; nullopt when it does not fit a 32-bit
// integer, or is too large to be a number at all.
std::optional<int32_t> boxWholeNumber(const QString& text);

// The version a rule window's Version box holds, as a save and an export take it: the number
// the box begins with (as Val reads it) when it is a whole number that fits 32 bits
// (rulebase::wholeVersion); nullopt otherwise.
std::optional<int32_t> boxVersion(const QString& text);

// "Key of Bitmap <box> is no picture key: a key is a whole number up to 2147483647."
QString keyThatDoesNotFit(const QString& box);

}  // namespace zelmo::saving
