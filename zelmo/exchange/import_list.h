// The rules of an exchange file as the import dialog lists them: each rule's id, its kind and
// its standing against the rule base and the open windows, and the new name given in the
// dialog. A file may hold a million rules, so the list keeps only these, packed: the ids in one
// text, a byte of flags per rule. The rules' parts are read again for the rules chosen.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace zelmo::exchange {

class ImportList {
 public:
  struct Standing {
    bool subRule = false;
    bool inRuleBase = false;      // the rule base has this id (letter case ignored)
    bool sameAsRuleBase = false;  // ... and stores the rule as the file has it
    bool open = false;            // a window of the same kind shows it
    bool sameAsWindow = false;    // ... and shows the rule as the file has it
  };

  void reserve(qsizetype rules);
  void append(QStringView jointId, const Standing& standing);

  qsizetype size() const { return ends_.size(); }
  bool isEmpty() const { return ends_.isEmpty(); }

  // The id in the file.
  QStringView jointId(qsizetype row) const;
  // Given in the dialog ("" when none).
  QString newName(qsizetype row) const { return newNames_.value(row); }
  void setNewName(qsizetype row, const QString& name);
  // The id the rule is imported under: its new name, when it has one.
  QString id(qsizetype row) const;

  bool subRule(qsizetype row) const { return has(row, kSubRule); }
  bool inRuleBase(qsizetype row) const { return has(row, kInRuleBase); }
  bool sameAsRuleBase(qsizetype row) const { return has(row, kSameAsRuleBase); }
  bool open(qsizetype row) const { return has(row, kOpen); }
  bool sameAsWindow(qsizetype row) const { return has(row, kSameAsWindow); }
  // Why the id in the file cannot name a rule ("" when it can): ruleIdProblem, or what the
  // list as a whole showed (refuseId).
  QString idProblem(qsizetype row) const;
  // The id in the file cannot name a rule for a reason that lies in other rules (it looks like
  // another one).
  void refuseId(qsizetype row, const QString& problem);
  // The rule can be opened or saved: its id names a rule, or it has a new name.
  bool usable(qsizetype row) const { return has(row, kUsableId) || newNames_.contains(row); }
  // Ticked for opening when the dialog opens: what would show something new.
  bool openByDefault(qsizetype row) const;

 private:
  enum Flag : uint8_t { kSubRule = 1, kInRuleBase = 2, kSameAsRuleBase = 4, kOpen = 8, kSameAsWindow = 16, kUsableId = 32 };
  bool has(qsizetype row, Flag flag) const { return flags_[row] & flag; }

  QString ids_;             // every id, one after another
  QList<qsizetype> ends_;   // where each rule's id ends in ids_
  QList<uint8_t> flags_;    // per rule
  QHash<qsizetype, QString> newNames_;  // by rule: the few renamed in the dialog
  QHash<qsizetype, QString> refusals_;  // by rule: the few whose id looks like another
};

}  // namespace zelmo::exchange
