// The import dialog's choices as data: the standing columns of each rule, the boxes ticked at
// the start, spreading a tick over the selected rows, and the checks on a new name.
#pragma once

#include "zelmo/exchange/import_reader.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace zelmo::exchange {

// "No", or "Yes-Same" / "Yes-Different" with the texts given (MessageTexts 118, 119, 120, 159).
struct StandingTexts {
  QString no = QStringLiteral("No"), yes = QStringLiteral("Yes"), same = QStringLiteral("Same"),
          different = QStringLiteral("Different");
};
QString inRuleBaseText(const ImportList& rules, qsizetype row, const StandingTexts& texts);
QString openedText(const ImportList& rules, qsizetype row, const StandingTexts& texts);

struct ImportChoice {
  QList<bool> open;   // per row
  QList<bool> save;   // per row
  QList<bool> table;  // per table entry
  bool messages = true;
};
// The boxes as the dialog opens: rules that would show something new ticked for opening,
// nothing for saving, new tables ticked and tables that exist unticked.
ImportChoice initialChoice(const ImportList& rules, const QList<ImportTableEntry>& tables);

// The most rule windows one import opens. Every rule new to the rule base is ticked for opening,
// and a window costs about a megabyte: a file of a thousand new rules would open a thousand
// windows, more than anyone works with, and a whole rule base several gigabytes' worth.
inline constexpr int kMostWindowsPerImport = 30;

// The rules an import shows in rule windows, in list order: those ticked for opening under an
// id that can name a rule (the new name, when there is one). A rule shown in an open window is
// shown there again; the others get new windows, at most `most` of them, and the rest are left
// closed.
struct RulesToOpen {
  QList<int> rows;        // rows of the import list to show
  QList<int> leftClosed;  // rows ticked for opening that get no window
};
RulesToOpen rulesToOpen(const ImportList& rules, const ImportChoice& choice, int most = kMostWindowsPerImport);

// The rows whose rules are saved, in list order: those ticked for saving whose id (or new name)
// can name a rule.
QList<int> rulesToSave(const ImportList& rules, const ImportChoice& choice);

// The text that tells the rules left closed ("" when none): how many and why, and that those
// the import saved (their ids in `saved`) open from the rule trees.
QString leftClosedReport(const ImportList& rules, const RulesToOpen& open, const QStringList& saved,
                         int most = kMostWindowsPerImport);

// Gives the clicked box's state to the same box of every selected row when the clicked row is
// selected; else only to the clicked row.
void spreadTick(QList<bool>& boxes, int clicked, bool state, const QList<int>& selectedRows);

// Why a new name for row `row` is refused ("" when it is taken), in the words every other path
// gives a refused name (rulebase::refusalLine) or with MessageTexts (3 "Rule", 4 "is opened !",
// 5 "This Rule existing !"). Refused: an invalid id, a rule of the rule base (any letter case),
// a rule open in a window, the id or new name of another row of this import, and a name that
// passes for one of those rules (LookAlikeNames, NameLook).
QString renameRefusal(const QString& name, int row, const ImportList& rules, const rulebase::RuleBase& base,
                      const std::function<bool(const QString& id)>& isOpen,
                      const std::function<QString(int number)>& message);

}  // namespace zelmo::exchange
