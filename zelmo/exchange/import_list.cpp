// The packed list of an exchange file's rules that the import dialog shows.
#include "zelmo/exchange/import_list.h"

#include "zelmo/exchange/import_reader.h"

namespace zelmo::exchange {

// The ids' text is not reserved, since the number of rules does not tell its length.
void ImportList::reserve(qsizetype rules) {
  ends_.reserve(rules);
  flags_.reserve(rules);
}

void ImportList::append(QStringView jointId, const Standing& standing) {
  // Growing the text by doubling keeps appending cheap; the slack is at most the ids' size.
  ids_.append(jointId);
  // Only the end is kept, as a rule starts where the one before it ends: "AB" and "CDE" give the
  // ends 2 and 5.
  ends_.append(ids_.size());
  uint8_t flags = 0;
  if (standing.subRule) flags |= kSubRule;
  if (standing.inRuleBase) flags |= kInRuleBase;
  // A "same" flag is set only together with its presence flag, so it can be tested alone.
  if (standing.inRuleBase && standing.sameAsRuleBase) flags |= kSameAsRuleBase;
  if (standing.open) flags |= kOpen;
  if (standing.open && standing.sameAsWindow) flags |= kSameAsWindow;
  if (ruleIdProblem(jointId.toString()).isEmpty()) flags |= kUsableId;
  flags_.append(flags);
}

// The view points into ids_, so a later append can leave it dangling.
QStringView ImportList::jointId(qsizetype row) const {
  const qsizetype start = row == 0 ? 0 : ends_[row - 1];
  return QStringView(ids_).mid(start, ends_[row] - start);
}

void ImportList::setNewName(qsizetype row, const QString& name) {
  // Removing the entry matters: usable() takes any entry in newNames_ as a name.
  if (name.isEmpty()) newNames_.remove(row);
  else newNames_.insert(row, name);
}

QString ImportList::id(qsizetype row) const {
  const auto name = newNames_.constFind(row);
  return name == newNames_.constEnd() ? jointId(row).toString() : *name;
}

QString ImportList::idProblem(qsizetype row) const {
  if (has(row, kUsableId)) return {};
  const auto refusal = refusals_.constFind(row);
  // An id invalid by itself has no stored reason; it is worked out again when asked for.
  return refusal == refusals_.constEnd() ? ruleIdProblem(jointId(row).toString()) : *refusal;
}

void ImportList::refuseId(qsizetype row, const QString& problem) {
  flags_[row] &= ~kUsableId;
  refusals_.insert(row, problem);
}

// An open rule is weighed against its window alone, even if the rule base differs.
bool ImportList::openByDefault(qsizetype row) const {
  return has(row, kUsableId) && (open(row) ? !sameAsWindow(row) : !sameAsRuleBase(row));
}

}  // namespace zelmo::exchange
