// The checks before a save and the registration of a new rule.
#include "zelmo/saving/save_checks.h"

#include "zelmo/language/token_rows.h"
#include "zelmo/rulebase/name_rules.h"

#include <utility>

namespace zelmo::saving {

using rulebase::RuleBase;

namespace {

// Gives an index rather than a pointer, so callers can read through a const view and touch the
// shared list only when they change it.
int findCategoryIgnoringCase(const RuleBase& base, const QString& name) {
  for (int i = 0; i < base.categoryTable.size(); ++i)
    if (base.categoryTable[i].subtypename.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int findRuleIgnoringCase(const RuleBase& base, const QString& id) {
  for (int i = 0; i < base.ruleTable.size(); ++i)
    if (base.ruleTable[i].jointId.compare(id, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The first entry of a kind list with that id (ignoring case), or null.
template <typename List>
const typename List::value_type* findListed(const List& list, const QString& id) {
  // The pointer leads into the list itself and holds only until that list is changed; registerRule
  // copies from it before appending.
  for (const auto& entry : list)
    if (entry.jointId.compare(id, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// The used-by and depends-on lists of a kind-list entry, when there is one.
template <typename Entry, typename From>
void copyLists(Entry& entry, const From* from) {
  // With no entry to copy from, as for a rule made from nothing, both lists stay empty.
  if (!from) return;
  entry.usedBy = from->usedBy;
  entry.dependsOn = from->dependsOn;
}

// Taken by value because the line breaks are replaced in place. A part of blanks and line breaks
// only comes out empty and so counts as absent.
QString oneLine(QString text) { return language::formating::lineBreaksToBlanks(text).trimmed(); }

}  // namespace

// Splits and then cleans the part, giving the form in which categoryChoices and checkCategoryQ
// compare signatures.
language::TokenRows qSignatureOf(const QString& qText) {
  language::TokenRows rows = language::formating::splitPart(qText, QStringLiteral("Q"), false);
  rulebase::categories::cleanQSignature(rows);
  return rows;
}

void addCategory(RuleBase& base, const CategoryWriter& write, const QString& name, const QString& description) {
  // Written first: if the writer throws, the table in memory does not gain a category that was not
  // stored.
  write(name, description);
  rulebase::CategoryRecord category;
  category.subtypename = name;
  category.status = QStringLiteral("OK");
  base.categoryTable.append(category);
}

QString categoryForNewRule(RuleBase& base, const CategoryWriter& write, const QString& category) {
  // A known category comes back in the table's spelling, so that "logic" typed for "Logic" adds no
  // second one.
  if (const int index = findCategoryIgnoringCase(base, category); index >= 0) return base.categoryTable[index].subtypename;
  // A blank name creates nothing and is handed back unchanged.
  if (!category.trimmed().isEmpty()) addCategory(base, write, category, QStringLiteral("nothing"));
  return category;
}

bool checkCategoryQ(RuleBase& base, const CategoryWriter& write, QString& category, const QString& qText) {
  return checkCategoryQ(base, write, category, qSignatureOf(qText));
}

// Tells whether a rule with these Q rows may stand in the category, and may change the base on the
// way: an unknown category is created with the rows as its signature, and a category of one rule
// takes them over. False means a blank category name or a signature that differs. The category
// argument is set to the table's spelling whenever the category is known, also when the result is
// false.
bool checkCategoryQ(RuleBase& base, const CategoryWriter& write, QString& category, const language::TokenRows& rows) {
  int index = findCategoryIgnoringCase(base, category);
  if (index < 0) {
    if (category.trimmed().isEmpty()) return false;
    addCategory(base, write, category, QStringLiteral("nothing"));
    base.categoryTable.last().qSignature = rows;
    return true;
  }
  // Read without touching the list: only a change may copy it from a caller's snapshot.
  const rulebase::CategoryRecord& record = std::as_const(base.categoryTable)[index];
  category = record.subtypename;
  if (record.rules.size() == 1) {
    // The non-const access may detach the list, after which record can refer to the old copy; it
    // is not read again. Equal rows skip the write and so the copy.
    if (record.qSignature != rows) base.categoryTable[index].qSignature = rows;
    return true;
  }
  // Reached with no rules or with two or more: the signature is then only compared, never
  // replaced.
  return rulebase::categories::sameQSignature(record.qSignature, rows);
}

// The first problem found wins, so the order decides what the user is told: a name equal to a
// stored rule's is Existing before the look-alike test is asked, and Opened is given only for an
// open rule that the rule table does not hold.
NameProblem checkNewName(const RuleBase& base, const QString& name, const QStringList& openRuleIds) {
  if (name.trimmed().isEmpty()) return NameProblem::Empty;
  if (!rulebase::ruleIdProblem(name).isEmpty()) return NameProblem::Refused;
  if (name.startsWith(u"Untitled", Qt::CaseInsensitive)) return NameProblem::Unnamed;
  if (findRuleIgnoringCase(base, name) >= 0) return NameProblem::Existing;
  if (!base.lookAlikeRule(name).isEmpty()) return NameProblem::LooksAlike;
  if (openRuleIds.contains(name, Qt::CaseInsensitive)) return NameProblem::Opened;
  return NameProblem::None;
}

int messageOf(NameProblem problem) {
  switch (problem) {
    case NameProblem::Existing: return 5;
    case NameProblem::Opened: return 6;
    // Zero stands for every problem without a number, and for None as well, so it does not tell
    // that the name is fine.
    default: return 0;
  }
}

// Works out the refusal and look-alike texts again from the base and the name, so both must be
// those that checkNewName was given.
QString describe(NameProblem problem, const RuleBase& base, const QString& name) {
  switch (problem) {
    case NameProblem::None: return {};
    case NameProblem::Empty: return QStringLiteral("Rule have not name !");
    case NameProblem::Refused: return rulebase::refusalLine(name, rulebase::ruleIdProblem(name));
    case NameProblem::Unnamed: return QStringLiteral("A rule name may not begin with \"Untitled\".");
    case NameProblem::Existing: return QStringLiteral("This Rule existing !");
    case NameProblem::LooksAlike: return rulebase::refusalLine(name, rulebase::ruleLookAlikeProblem(base.lookAlikeRule(name)));
    case NameProblem::Opened: return QStringLiteral("This Rule opened !");
  }
  return {};
}

QString newCategoryNameProblem(const RuleBase& base, const QString& name) {
  // A blank name or a known category adds no new category, so there is nothing to object to.
  if (name.trimmed().isEmpty() || findCategoryIgnoringCase(base, name) >= 0) return {};
  if (const QString problem = rulebase::categoryNameProblem(name); !problem.isEmpty()) return rulebase::refusalLine(name, problem);
  if (const QString known = base.lookAlikeCategory(name); !known.isEmpty())
    return rulebase::refusalLine(name, rulebase::categoryLookAlikeProblem(known));
  return {};
}

// Enters a new rule in memory only: in the rule table, its category's rule list and one kind list.
// Nothing here looks for an entry with the same id, so the caller must have checked the name, or
// the rule is listed twice.
void registerRule(RuleBase& base, const NewRuleEntry& entry) {
  rulebase::RuleRecord rule;
  rule.jointId = entry.id;
  rule.subtypename = entry.category;
  // A sub rule is looked at for P alone; its other flags keep their initial values.
  const int partsLooked = entry.complete ? rulebase::Convert : 1;  // Convert and NF do not count
  for (int part = 0; part < partsLooked; ++part) rule.has[part] = !oneLine(entry.parts[part]).isEmpty();
  if (rule.has[rulebase::P]) rule.pText = oneLine(entry.parts[rulebase::P]);
  // The descriptions and lists come from the rule it was made from, when the table has one; they
  // are copied before the append below, which may move the records that the reference points into.
  if (const int old = findRuleIgnoringCase(base, entry.oldId); old >= 0) {
    const rulebase::RuleRecord& from = base.ruleTable[old];
    rule.usedBy = from.usedBy;
    rule.dependsOn = from.dependsOn;
    rule.jointName = from.jointName;
    rule.contents = from.contents;
    rule.jointName2nd = from.jointName2nd;
  }
  base.ruleTable.append(rule);
  const int categoryIndex = base.findCategory(entry.category);
  // A category the base does not find is passed over: the rule is then in the table but in no
  // category's list.
  if (categoryIndex >= 0) base.categoryTable[categoryIndex].rules.append(entry.id);
  if (entry.complete) {
    rulebase::CompleteRuleRecord listed;
    listed.jointId = rule.jointId;
    listed.subtypename = rule.subtypename;
    listed.has = rule.has;
    listed.pText = rule.pText;
    // Each list from its own kind: the rule table's lists may have been expanded since the load.
    const rulebase::CompleteRuleRecord* from = findListed(base.completeRuleList, entry.oldId);
    // The old rule may have been listed as empty, so that list is the second place to look.
    copyLists(listed, from ? from : findListed(base.emptyRuleList, entry.oldId));
    base.completeRuleList.append(listed);
    // A Q of blanks only leaves the category's signature untouched.
    if (rule.has[rulebase::Q]) {
      language::TokenRows rows = language::formating::splitPart(entry.parts[rulebase::Q], QStringLiteral("Q"), false);
      base.mergeQSignature(rows, entry.category);
    }
  } else {
    rulebase::SubRuleRecord listed;
    listed.jointId = rule.jointId;
    listed.subtypename = rule.subtypename;
    listed.hasP = rule.has[rulebase::P];
    listed.pText = rule.pText;
    // Searches the sub rules only: an old id of another kind gives no lists to this entry,
    // although the rule table's entry did take them.
    copyLists(listed, findListed(base.subRuleList, entry.oldId));
    base.subRuleList.append(listed);
  }
}

}  // namespace zelmo::saving
