// The import dialog's choice logic.
#include "zelmo/exchange/import_choice.h"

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
  if (isOpen && isOpen(name)) return rule + message(4);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (i == row) continue;
    if (rows[i].id().compare(name, Qt::CaseInsensitive) == 0 || rows[i].jointId.compare(name, Qt::CaseInsensitive) == 0)
      return rule + QStringLiteral("is the name of another rule of this import.");
  }
  return {};
}

}  // namespace zelmo::exchange
