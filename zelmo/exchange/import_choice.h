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
QString inRuleBaseText(const ImportRow& row, const StandingTexts& texts);
QString openedText(const ImportRow& row, const StandingTexts& texts);

struct ImportChoice {
  QList<bool> open;   // per row
  QList<bool> save;   // per row
  QList<bool> table;  // per table entry
  bool messages = true;
};
// The boxes as the dialog opens: rules that would show something new ticked for opening,
// nothing for saving, new tables ticked and tables that exist unticked.
ImportChoice initialChoice(const QList<ImportRow>& rows, const QList<ImportTableEntry>& tables);

// Gives the clicked box's state to the same box of every selected row when the clicked row is
// selected; else only to the clicked row.
void spreadTick(QList<bool>& boxes, int clicked, bool state, const QList<int>& selectedRows);

// Why a new name for row `row` is refused, worded with MessageTexts (3 "Rule", 4 "is opened !",
// 5 "This Rule existing !"); "" when it is taken. Refused: an invalid id, a rule of the rule
// base (any letter case), a rule open in a window, the id or new name of another row of this
// import.
QString renameRefusal(const QString& name, int row, const QList<ImportRow>& rows, const rulebase::RuleBase& base,
                      const std::function<bool(const QString& id)>& isOpen,
                      const std::function<QString(int number)>& message);

}  // namespace zelmo::exchange
