// The import dialog's choice logic.
#include "zelmo/exchange/import_choice.h"

#include "platform/db/db.h"
#include "zelmo/rulebase/look_alike_names.h"
#include "zelmo/rulebase/name_rules.h"

#include <QSet>

namespace zelmo::exchange {

namespace {
// Without the rule there is nothing to compare, so same counts only when present is true: present
// and not the same gives "Yes-Different", absent gives plain "No".
QString standing(bool present, bool same, const StandingTexts& texts) {
  if (!present) return texts.no;
  return texts.yes + QLatin1Char('-') + (same ? texts.same : texts.different);
}
}  // namespace

QString inRuleBaseText(const ImportList& rules, qsizetype row, const StandingTexts& texts) {
  return standing(rules.inRuleBase(row), rules.sameAsRuleBase(row), texts);
}

QString openedText(const ImportList& rules, qsizetype row, const StandingTexts& texts) {
  return standing(rules.open(row), rules.sameAsWindow(row), texts);
}

// Each box list runs parallel to its source: open and save by row of the rules, table by index of
// tables. The other functions here and the dialog rely on that pairing.
ImportChoice initialChoice(const ImportList& rules, const QList<ImportTableEntry>& tables) {
  ImportChoice choice;
  choice.open.reserve(rules.size());
  for (qsizetype row = 0; row < rules.size(); ++row) choice.open.append(rules.openByDefault(row));
  choice.save.fill(false, rules.size());
  for (const ImportTableEntry& table : tables) choice.table.append(!table.exists);
  return choice;
}

// One pass in list order, where only rules needing a new window use up the limit. With most = 1
// and three ticked rows, 0 and 1 new and 2 already in a window, rows becomes {0, 2} and leftClosed
// {1}.
RulesToOpen rulesToOpen(const ImportList& rules, const ImportChoice& choice, int most) {
  RulesToOpen open;
  int newWindows = 0;
  for (int i = 0; i < rules.size(); ++i) {
    // value() gives false past the end of the list, so a row without a box counts as unticked.
    if (!choice.open.value(i) || !rules.usable(i)) continue;
    const bool renamed = !rules.newName(i).isEmpty();
    // The open flag was made out for the id in the file. Under a new name that window shows
    // another rule, so a renamed rule needs a window of its own.
    const bool ownWindow = rules.open(i) && !renamed;
    if (ownWindow || newWindows < most) {
      open.rows.append(i);
      if (!ownWindow) ++newWindows;
    } else {
      open.leftClosed.append(i);
    }
  }
  return open;
}

// The same filter as in rulesToOpen, but without a limit, so a rule left closed can still be
// saved.
QList<int> rulesToSave(const ImportList& rules, const ImportChoice& choice) {
  QList<int> rows;
  for (int i = 0; i < rules.size(); ++i)
    if (choice.save.value(i) && rules.usable(i)) rows.append(i);
  return rows;
}

QString leftClosedReport(const ImportList& rules, const RulesToOpen& open, const QStringList& saved, int most) {
  const qsizetype closed = open.leftClosed.size();
  if (closed == 0) return {};
  QSet<QString> savedIds;  // folded: ids are one rule whatever their letter case
  savedIds.reserve(saved.size());
  for (const QString& id : saved) savedIds.insert(platform::db::foldCase(id));
  qsizetype closedSaved = 0;
  // id() gives the new name where there is one, so saved must hold the ids the rules were imported
  // under.
  for (int i : open.leftClosed)
    if (savedIds.contains(platform::db::foldCase(rules.id(i)))) ++closedSaved;
  // The ticked rules include those shown again in their own window: 30 rows shown and 2 left
  // closed read "2 of the 32 rules".
  const qsizetype ticked = closed + open.rows.size();
  QString text = QStringLiteral("%1 of the %2 rules ticked for opening %3 left closed: one import opens at most %4 rule windows.")
                     .arg(closed)
                     .arg(ticked)
                     .arg(closed == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                     .arg(most);
  if (closed == 1)
    return text + (closedSaved ? QStringLiteral(" It is saved in the rule base and opens from the rule trees.")
                               : QStringLiteral(" It was not saved; to see it, import it again with Save ticked, or with fewer ticked for opening."));
  const QString again = QStringLiteral("to see them, import them again with Save ticked, or with fewer ticked for opening.");
  if (closedSaved == closed) return text + QStringLiteral(" They are saved in the rule base and open from the rule trees.");
  if (closedSaved == 0) return text + QStringLiteral(" They were not saved; ") + again;
  // Here both groups have at least one rule: of 5 left closed with 2 saved, the text names 2 and
  // 3.
  return text + QStringLiteral(" Those saved in the rule base (%1) open from the rule trees; the others (%2) were not saved: ")
                    .arg(closedSaved)
                    .arg(closed - closedSaved) +
         again;
}

// The clicked index must lie within boxes; it is not checked, while selected rows outside the list
// are passed over.
void spreadTick(QList<bool>& boxes, int clicked, bool state, const QList<int>& selectedRows) {
  if (!selectedRows.contains(clicked)) {
    boxes[clicked] = state;
    return;
  }
  for (int row : selectedRows)
    if (row >= 0 && row < boxes.size()) boxes[row] = state;
}

// The checks run in a fixed order and the first that fails gives the reason. An exact match is
// asked for before a look-alike, so the user is told the plainer reason.
QString renameRefusal(const QString& name, int row, const ImportList& rules, const rulebase::RuleBase& base,
                      const std::function<bool(const QString&)>& isOpen,
                      const std::function<QString(int)>& message) {
  if (const QString problem = ruleIdProblem(name); !problem.isEmpty()) return rulebase::refusalLine(name, problem);
  for (const auto& entry : base.ruleTable)
    if (entry.jointId.compare(name, Qt::CaseInsensitive) == 0) return message(5);
  if (const QString known = base.lookAlikeRule(name); !known.isEmpty())
    return rulebase::refusalLine(name, rulebase::ruleLookAlikeProblem(known));
  if (isOpen && isOpen(name)) return message(3) + QLatin1Char(' ') + name + QLatin1Char(' ') + message(4);
  // A file may hold a million rules: how the name looks is made out once, and each other id's
  // reading only until a look-alike is found.
  const rulebase::NameLook look(name);
  // Kept rather than returned at once: a later row may bear exactly this name, and that refusal
  // goes before the look-alike one.
  QString lookAlike;
  for (qsizetype i = 0; i < rules.size(); ++i) {
    // The rule's own id and its earlier new name do not stand in the way of renaming it.
    if (i == row) continue;
    if (rules.jointId(i).compare(name, Qt::CaseInsensitive) == 0 || rules.newName(i).compare(name, Qt::CaseInsensitive) == 0)
      return rulebase::refusalLine(name, QStringLiteral("the id is the name of another rule of this import"));
    if (lookAlike.isEmpty())
      for (const QString& other : {rules.jointId(i).toString(), rules.newName(i)})
        if (!other.isEmpty() && look.passesFor(other)) lookAlike = other;
  }
  if (!lookAlike.isEmpty())
    return rulebase::refusalLine(name, QStringLiteral("the id looks like %1, another rule of this import").arg(shownName(lookAlike)));
  return {};
}

}  // namespace zelmo::exchange
