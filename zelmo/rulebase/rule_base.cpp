// Classification, category signatures and the on-demand closure of the dependency graph.
#include "zelmo/rulebase/rule_base.h"

#include "zelmo/rulebase/look_alike_names.h"

#include <QHash>
#include <QSet>

namespace zelmo::rulebase {

// P is asked first, so a rule without it is Empty even when it has Q.
RuleKind kindOf(const PartFlags& has) {
  if (!has[P]) return RuleKind::Empty;
  return has[Q] ? RuleKind::Complete : RuleKind::Sub;
}

QString kindWord(RuleKind kind) {
  switch (kind) {
    case RuleKind::Complete: return QStringLiteral("Com");
    case RuleKind::Sub: return QStringLiteral("Sub");
    // Empty leaves the switch for the shared return, which also serves a value outside the
    // enumeration.
    case RuleKind::Empty: break;
  }
  return QStringLiteral("Nul");
}

QString kindPrefix(RuleKind kind) { return kindWord(kind) + QStringLiteral("Rul"); }

QString kindLetter(RuleKind kind) {
  switch (kind) {
    case RuleKind::Complete: return QStringLiteral("C");
    case RuleKind::Sub: return QStringLiteral("S");
    case RuleKind::Empty: break;
  }
  return QStringLiteral("N");
}

namespace {

// Filled by position, so the order here must follow the fields of CompleteRuleRecord. The copy
// does not follow later changes to ruleTable, which is why expandClosure() writes its result to
// both.
CompleteRuleRecord completeCopy(const RuleRecord& r) {
  return {r.jointId, r.subtypename, r.has, r.pText, r.usedBy, r.dependsOn, r.version, r.ownerText, r.bitmapKey};
}

SubRuleRecord subCopy(const RuleRecord& r) {
  return {r.jointId, r.subtypename, r.has[P], r.pText, r.usedBy, r.dependsOn, r.version, r.ownerText};
}

template <typename Record>
bool holds(const QList<Record>& list, const QString& id) {
  return std::any_of(list.begin(), list.end(), [&](const Record& r) { return r.jointId == id; });
}

}  // namespace

// Rebuilds the three kind lists from ruleTable, each in table order. Clearing them first lets it
// run again after rules change without doubling entries.
void RuleBase::classifyRules() {
  completeRuleList.clear();
  subRuleList.clear();
  emptyRuleList.clear();
  for (const RuleRecord& rule : ruleTable) {
    switch (kindOf(rule.has)) {
      case RuleKind::Complete: completeRuleList.append(completeCopy(rule)); break;
      case RuleKind::Sub: subRuleList.append(subCopy(rule)); break;
      case RuleKind::Empty: emptyRuleList.append(completeCopy(rule)); break;
    }
  }
  // Only the untitled category has its rule list rebuilt from the rules here; the others keep
  // theirs. Without such a category there is nothing more to do.
  const int untitled = findCategory(kCategoryUntitled);
  if (untitled < 0) return;
  QStringList& rules = categoryTable[untitled].rules;
  rules.clear();
  for (const RuleRecord& rule : ruleTable)
    if (rule.subtypename == kCategoryUntitled) rules.append(rule.jointId);
}

// Answers from the kind lists and not from ruleTable, so classifyRules() must have run since the
// last change. The id must match in letter case, and an unknown one gives "".
QString RuleBase::getRuleKindLetter(const QString& id) const {
  if (holds(completeRuleList, id)) return QStringLiteral("C");
  if (holds(emptyRuleList, id)) return QStringLiteral("N");
  if (holds(subRuleList, id)) return QStringLiteral("S");
  return {};
}

// Ignores letter case, unlike findCategory(): beside "Beam", the name "BEAM" is not new.
bool RuleBase::isNewCategoryName(const QString& name) const {
  if (name.isEmpty()) return false;
  return std::none_of(categoryTable.begin(), categoryTable.end(), [&](const CategoryRecord& c) {
    return c.subtypename.compare(name, Qt::CaseInsensitive) == 0;
  });
}

// The index is built anew on each call, so it follows the current ruleTable at the cost of a pass
// over all rules. An id already in the table, letter case aside, gives "".
QString RuleBase::lookAlikeRule(const QString& id) const {
  LookAlikeNames ids;
  for (const RuleRecord& rule : ruleTable) ids.add(rule.jointId);
  return ids.lookAlikeOf(id);
}

QString RuleBase::lookAlikeCategory(const QString& name) const {
  LookAlikeNames names;
  for (const CategoryRecord& category : categoryTable) names.add(category.subtypename);
  return names.lookAlikeOf(name);
}

// Cleans the caller's rows in place, then compares them with the signature the category holds. The
// first non-empty one is kept as the measure for later ones. After a mismatch the status stays
// "ERROR" even if a later signature agrees.
void RuleBase::mergeQSignature(language::TokenRows& rows, const QString& category) {
  categories::cleanQSignature(rows);
  for (CategoryRecord& c : categoryTable) {
    if (c.subtypename != category) continue;
    if (c.qSignature.isEmpty()) {
      c.qSignature = rows;
      c.status = QStringLiteral("OK");
    } else if (!categories::sameQSignature(c.qSignature, rows)) {
      c.status = QStringLiteral("ERROR");
    }
  }
}

int RuleBase::findRule(const QString& id) const {
  for (int i = 0; i < ruleTable.size(); ++i)
    if (ruleTable[i].jointId == id) return i;
  return -1;
}

int RuleBase::findCategory(const QString& name) const {
  for (int i = 0; i < categoryTable.size(); ++i)
    if (categoryTable[i].subtypename == name) return i;
  return -1;
}

// The list and its flag must belong together, since the flag alone decides whether the list is
// still to be expanded.
void RuleBase::expandDependsOnClosure(const QString& id) {
  expandClosure(id, &RuleRecord::dependsOn, &RuleRecord::dependsOnExpanded);
}

void RuleBase::expandUsedByClosure(const QString& id) {
  expandClosure(id, &RuleRecord::usedBy, &RuleRecord::usedByExpanded);
}

// Replaces a rule's direct list by all it reaches, nearest first: with A to B and B to C, A ends
// with B, C. The target is not marked as seen, so in a cycle of A to B and B to A, A's list
// becomes B, A.
void RuleBase::expandClosure(const QString& id, QStringList RuleRecord::*list, bool RuleRecord::*expanded) {
  // Lookups by exact id and by folded id; the first entry of a folded id is the one walked.
  // The rule expanded is the one spelled exactly as asked, else the first of its folded id.
  QSet<QString> exactIds;
  QHash<QString, int> firstByFolded;
  int target = -1;
  const QString foldedId = id.toCaseFolded();
  for (int i = 0; i < ruleTable.size(); ++i) {
    exactIds.insert(ruleTable[i].jointId);
    const QString folded = ruleTable[i].jointId.toCaseFolded();
    // value() returns the index already stored, if there is one, so inserting again keeps the
    // first entry of a folded id.
    firstByFolded.insert(folded, firstByFolded.value(folded, i));
    if (ruleTable[i].jointId == id) target = i;
  }
  if (target < 0) target = firstByFolded.value(foldedId, -1);
  // A list already expanded is left alone, so repeated calls cost only the lookups.
  if (target < 0 || ruleTable[target].*expanded) return;

  QStringList work = ruleTable[target].*list;
  QSet<QString> inWork;
  for (QString& name : work) {
    // Direct names must match an id exactly, while names found further on match by folded id.
    // Unknown ones are blanked here and removed after the walk.
    if (!exactIds.contains(name)) name.clear();
    else inWork.insert(name.toCaseFolded());
  }
  // The list grows while it is walked, so the size is read on each turn and entries are reached by
  // index. It ends because a folded id is appended at most once.
  for (qsizetype i = 0; i < work.size(); ++i) {
    if (work[i].isEmpty()) continue;
    const int entry = firstByFolded.value(work[i].toCaseFolded(), -1);
    if (entry < 0) continue;
    const QStringList next = ruleTable[entry].*list;
    for (const QString& name : next) {
      const QString folded = name.toCaseFolded();
      if (!firstByFolded.contains(folded) || inWork.contains(folded)) continue;
      inWork.insert(folded);
      work.append(name);
    }
  }
  work.removeAll(QString());

  ruleTable[target].*list = work;
  ruleTable[target].*expanded = true;
  const QString targetId = ruleTable[target].jointId;
  // Generic because the kind lists hold different record types. Without this step they would keep
  // the direct names after ruleTable has the full list.
  auto store = [&](auto& kindList) {
    for (auto& r : kindList)
      if (r.jointId == targetId) {
        if (list == &RuleRecord::dependsOn) r.dependsOn = work;
        else r.usedBy = work;
      }
  };
  store(completeRuleList);
  store(emptyRuleList);
  store(subRuleList);
}

namespace categories {

// Tokens go first, so that rows left with none go too: "f1", "r2" becomes "f1", and a row of only
// "R3" disappears.
void cleanQSignature(language::TokenRows& rows) {
  for (language::TokenRow& row : rows)
    row.removeIf([](const QString& t) { return t.isEmpty() || t.front() == u'r' || t.front() == u'R'; });
  rows.removeIf([](const language::TokenRow& row) { return row.isEmpty(); });
}

// Tokens are compared by position and by first character; only those beginning with a small f or c
// must agree in full. So "x1" matches "x2", but "f1" does not match "f2".
bool sameQSignature(const language::TokenRows& a, const language::TokenRows& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) return false;
    for (qsizetype t = 0; t < a[r].size(); ++t) {
      const QString& x = a[r][t];
      const QString& y = b[r][t];
      // An empty token counts as a null character, so front() is not called on an empty string and
      // two empty tokens agree.
      const QChar first = x.isEmpty() ? QChar() : x.front();
      if (first != (y.isEmpty() ? QChar() : y.front())) return false;
      if ((first == u'f' || first == u'c') && x != y) return false;
    }
  }
  return true;
}

}  // namespace categories
}  // namespace zelmo::rulebase
