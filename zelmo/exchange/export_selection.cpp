// The export selection dialog's list logic.
#include "zelmo/exchange/export_selection.h"

namespace zelmo::exchange {

ExportSelectLists exportSelectLists(const rulebase::RuleBase& base) {
  ExportSelectLists lists;
  for (const auto& r : base.completeRuleList) lists.completeRules.append(r.jointId);
  for (const auto& r : base.subRuleList) lists.subRules.append(r.jointId);
  for (const auto& c : base.categoryTable) lists.categories.append(c.subtypename);
  return lists;
}

void addToExportList(QStringList& exportList, const QStringList& ids) {
  // The list is searched as it grows, so an id repeated within ids is also added once.
  for (const QString& id : ids)
    if (!exportList.contains(id)) exportList.append(id);
}

QStringList rulesOfCategories(const rulebase::RuleBase& base, const QStringList& categories) {
  QStringList ids;
  for (const QString& name : categories)
    for (const auto& c : base.categoryTable)
      if (c.subtypename == name) {
        // Ids are not compared here: a rule met under two names comes twice, and addToExportList
        // drops the repeat.
        ids += c.rules;
        break;
      }
  return ids;
}

int findByPrefix(const QStringList& items, const QString& text) {
  // Shortens the text until something matches: "betx" against "Alpha", "Beta", "Bet1" fails at
  // four characters, then "bet" gives 1, the earlier of two matches.
  for (qsizetype n = text.size(); n >= 1; --n) {
    const QStringView prefix = QStringView(text).left(n);
    for (qsizetype i = 0; i < items.size(); ++i)
      if (items[i].startsWith(prefix, Qt::CaseInsensitive)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zelmo::exchange
