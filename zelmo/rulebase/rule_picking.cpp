// Name lists and prefix selection of the pick dialogs.
#include "zelmo/rulebase/rule_picking.h"

#include <algorithm>

namespace zelmo::rulebase {

namespace {
template <typename List>
QStringList idsOf(const List& list) {
  QStringList ids;
  for (const auto& r : list) ids.append(r.jointId);
  return ids;
}
QStringList sortedByCode(QStringList names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  return names;
}
}  // namespace

QStringList pickNames(const RuleBase& base, char kind) {
  switch (kind) {
    case 'C': return sortedByCode(idsOf(base.completeRuleList));
    case 'N': return sortedByCode(idsOf(base.emptyRuleList));
    case 'S': return sortedByCode(idsOf(base.subRuleList));
    default: return sortedByCode(idsOf(base.ruleTable));
  }
}

QStringList toDoNames(const RuleBase& base, Part part) {
  QStringList names;
  for (const CompleteRuleRecord& r : base.completeRuleList)
    if (!r.has[part]) names.append(r.jointId);
  return sortedByCode(names);
}

int selectByPrefix(const QStringList& names, const QString& typed) {
  for (qsizetype length = typed.size(); length >= 1; --length) {
    const QStringView prefix = QStringView(typed).left(length);
    for (int i = 0; i < names.size(); ++i)
      if (names[i].size() >= length && QStringView(names[i]).left(length).compare(prefix, Qt::CaseInsensitive) == 0)
        return i;
  }
  return -1;
}

}  // namespace zelmo::rulebase
