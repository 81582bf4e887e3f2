// The import dialog's choice logic.
#include "zelmo/exchange/import_choice.h"

#include "platform/db/db.h"
#include "zelmo/rulebase/look_alike_names.h"

#include <QSet>

namespace zelmo::exchange {

namespace {
QString standing(bool present, bool same, const StandingTexts& texts) {
  if (!present) return texts.no;
  return texts.yes + QLatin1Char('-') + (same ? texts.same : texts.different);
}
}  // namespace

QString inRuleBaseText(const ImportRow& row, const StandingTexts& texts) {
  return standing(row.inRuleBase, row.sameAsRuleBase(), texts);
}

QString openedText(const ImportRow& row, const StandingTexts& texts) {
  return standing(row.open, row.sameAsWindow(), texts);
}

ImportChoice initialChoice(const QList<ImportRow>& rows, const QList<ImportTableEntry>& tables) {
  ImportChoice choice;
  for (const ImportRow& row : rows) {
    choice.open.append(row.openByDefault());
    choice.save.append(false);
  }
  for (const ImportTableEntry& table : tables) choice.table.append(!table.exists);
  return choice;
}

RulesToOpen rulesToOpen(const QList<ImportRow>& rows, const ImportChoice& choice, int most) {
  RulesToOpen open;
  int newWindows = 0;
  for (int i = 0; i < rows.size(); ++i) {
    const ImportRow& row = rows[i];
    if (!choice.open.value(i) || !ruleIdProblem(row.id()).isEmpty()) continue;
    const bool ownWindow = row.open && row.newName.isEmpty();
    if (ownWindow || newWindows < most) {
      open.rows.append(i);
      if (!ownWindow) ++newWindows;
    } else {
      open.leftClosed.append(i);
    }
  }
  return open;
}

QString leftClosedReport(const QList<ImportRow>& rows, const RulesToOpen& open, const QStringList& saved, int most) {
  const qsizetype closed = open.leftClosed.size();
  if (closed == 0) return {};
  QSet<QString> savedIds;  // folded: ids are one rule whatever their letter case
  savedIds.reserve(saved.size());
  for (const QString& id : saved) savedIds.insert(platform::db::foldCase(id));
  qsizetype closedSaved = 0;
  for (int i : open.leftClosed)
    if (savedIds.contains(platform::db::foldCase(rows[i].id()))) ++closedSaved;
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
  return text + QStringLiteral(" Those saved in the rule base (%1) open from the rule trees; the others (%2) were not saved: ")
                    .arg(closedSaved)
                    .arg(closed - closedSaved) +
         again;
}

void spreadTick(QList<bool>& boxes, int clicked, bool state, const QList<int>& selectedRows) {
  if (!selectedRows.contains(clicked)) {
    boxes[clicked] = state;
    return;
  }
  for (int row : selectedRows)
    if (row >= 0 && row < boxes.size()) boxes[row] = state;
}

QString renameRefusal(const QString& name, int row, const QList<ImportRow>& rows, const rulebase::RuleBase& base,
                      const std::function<bool(const QString&)>& isOpen,
                      const std::function<QString(int)>& message) {
  const QString rule = message(3) + QLatin1Char(' ') + name + QLatin1Char(' ');
  if (const QString problem = ruleIdProblem(name); !problem.isEmpty()) return rule + problem;
  for (const auto& entry : base.ruleTable)
    if (entry.jointId.compare(name, Qt::CaseInsensitive) == 0) return message(5);
  if (const QString known = base.lookAlikeRule(name); !known.isEmpty())
    return rule + QStringLiteral("looks like %1, a rule of the rule base.").arg(shownName(known));
  if (isOpen && isOpen(name)) return rule + message(4);
  rulebase::LookAlikeNames others;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (i == row) continue;
    if (rows[i].id().compare(name, Qt::CaseInsensitive) == 0 || rows[i].jointId.compare(name, Qt::CaseInsensitive) == 0)
      return rule + QStringLiteral("is the name of another rule of this import.");
    others.add(rows[i].id());
    others.add(rows[i].jointId);
  }
  if (const QString other = others.lookAlikeOf(name); !other.isEmpty())
    return rule + QStringLiteral("looks like %1, another rule of this import.").arg(shownName(other));
  return {};
}

}  // namespace zelmo::exchange
