// Filling the rule trees and building a rule's part, dependency and category branches.
#include "zelmo/shell/rule_trees.h"

#include "zelmo/language/token_rows.h"

namespace zelmo::shell {

using rulebase::RuleKind;

namespace {
constexpr int kKeyRole = Qt::UserRole;
constexpr int kSortsRole = Qt::UserRole + 1;
}  // namespace

RuleTree::RuleTree(const QString& name, QWidget* parent) : QTreeWidget(parent) {
  setObjectName(name);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
}

QTreeWidgetItem* RuleTree::addRoot(const QString& key, const QString& text) {
  if (nodes_.contains(key)) return nullptr;
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kKeyRole, key);
  addTopLevelItem(item);
  nodes_.insert(key, item);
  return item;
}

QTreeWidgetItem* RuleTree::addChild(const QString& parentKey, const QString& key, const QString& text) {
  QTreeWidgetItem* parent = nodes_.value(parentKey);
  if (!parent || nodes_.contains(key)) return nullptr;
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kKeyRole, key);
  if (parent->data(0, kSortsRole).toBool()) {
    int low = 0, high = parent->childCount();
    while (low < high) {
      const int mid = (low + high) / 2;
      if (QString::compare(parent->child(mid)->text(0), text, Qt::CaseInsensitive) <= 0) low = mid + 1;
      else high = mid;
    }
    parent->insertChild(low, item);
  } else {
    parent->addChild(item);
  }
  nodes_.insert(key, item);
  return item;
}

QString RuleTree::keyOf(const QTreeWidgetItem* item) { return item ? item->data(0, kKeyRole).toString() : QString(); }

QTreeWidgetItem* RuleTree::findByText(const QString& text) const {
  for (QTreeWidgetItemIterator it(const_cast<RuleTree*>(this)); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}

void RuleTree::setSortsChildren(QTreeWidgetItem* item) {
  if (item) item->setData(0, kSortsRole, true);
}

void RuleTree::removeAllNodes() {
  clear();
  nodes_.clear();
}

RuleTree* RuleTreeSet::ofKind(const QString& kind) const {
  if (kind == u"ComRul") return comRul;
  if (kind == u"SubRul") return subRul;
  if (kind == u"NulRul") return nulRul;
  return nullptr;
}

RuleTreeController::RuleTreeController(RuleTreeSet trees, rulebase::RuleBase& base, RuleTreeActions actions)
    : trees_(trees), base_(base), actions_(std::move(actions)) {}

void RuleTreeController::fillRuleTrees() {
  const QList<RuleTree*> all = {trees_.comRul, trees_.subRul, trees_.nulRul, trees_.categorie};
  for (RuleTree* t : all) {
    t->setUpdatesEnabled(false);
    t->removeAllNodes();
  }
  trees_.categorie->setSortsChildren(trees_.categorie->addRoot("r", "Categorie"));
  trees_.comRul->setSortsChildren(trees_.comRul->addRoot("rcr", "Complete Rules"));
  trees_.subRul->setSortsChildren(trees_.subRul->addRoot("rsr", "Sub Rules"));
  trees_.nulRul->setSortsChildren(trees_.nulRul->addRoot("rnr", "Empty Rules"));

  const int count = base_.categoryTable.size() + base_.completeRuleList.size() + base_.subRuleList.size() +
                    base_.emptyRuleList.size();
  int position = 0;
  auto tick = [&] {
    if (actions_.progress) actions_.progress(++position, count);
  };
  QTreeWidgetItem* lastCategory = nullptr;
  for (const rulebase::CategoryRecord& c : base_.categoryTable) {
    tick();
    if (QTreeWidgetItem* item = trees_.categorie->addChild("r", "CAT" + c.subtypename, c.subtypename)) {
      trees_.categorie->setSortsChildren(item);
      lastCategory = item;
    }
  }
  if (lastCategory) trees_.categorie->scrollToItem(lastCategory);

  auto addRules = [&](const auto& list, RuleKind kind, RuleTree* tree, const QString& root) {
    const QString prefix = rulebase::kindPrefix(kind);
    QTreeWidgetItem* last = tree->node(root);
    for (const auto& rule : list) {
      tick();
      const QString key = prefix + "_" + rule.jointId;
      trees_.categorie->addChild("CAT" + rule.subtypename, key, rule.jointId);
      if (QTreeWidgetItem* item = tree->addChild(root, key, rule.jointId)) last = item;
    }
    tree->scrollToItem(last);
  };
  addRules(base_.completeRuleList, RuleKind::Complete, trees_.comRul, "rcr");
  addRules(base_.subRuleList, RuleKind::Sub, trees_.subRul, "rsr");
  addRules(base_.emptyRuleList, RuleKind::Empty, trees_.nulRul, "rnr");
  for (RuleTree* t : all) {
    for (int i = 0; i < t->topLevelItemCount(); ++i) t->topLevelItem(i)->setExpanded(true);
    t->setUpdatesEnabled(true);
  }
}

void RuleTreeController::addPartNode(const QString& kind, const QString& id, const QString& part,
                                     const QString& text) {
  const bool sub = kind == u"SubRul";
  if (sub && part != u"P") return;
  RuleTree* kindTree = trees_.ofKind(kind);
  const QString ruleKey = kind + "_" + id;
  const QString key = kind + part + "_" + id;
  QTreeWidgetItem* inCategories = trees_.categorie->addChild(ruleKey, key, text);
  QTreeWidgetItem* inKind = kindTree->addChild(ruleKey, key, text);
  if (part != u"P") return;
  if (!inKind) {  // built before: the click toggles the rule in both trees
    inKind = kindTree->node(ruleKey);
    inCategories = trees_.categorie->node(ruleKey);
    if (!inKind) return;
    const bool expand = !inKind->isExpanded();
    inKind->setExpanded(expand);
    if (inCategories) inCategories->setExpanded(expand);
    return;
  }
  if (inCategories) trees_.categorie->scrollToItem(inCategories);
  kindTree->scrollToItem(inKind);
  if (QTreeWidgetItem* rule = kindTree->node(ruleKey)) rule->setExpanded(true);
  if (QTreeWidgetItem* rule = trees_.categorie->node(ruleKey)) rule->setExpanded(true);
}

void RuleTreeController::addDependencyNodes(const QString& head, const QString& title, const QString& kind,
                                            const QString& id, const QStringList& names) {
  const QString ruleKey = kind + "_" + id;
  const QString headKey = head + kind + "_" + id;
  for (RuleTree* tree : {trees_.categorie, trees_.ofKind(kind)}) {
    tree->addChild(ruleKey, headKey, title);
    for (const QString& name : names)
      tree->addChild(headKey, head + base_.getRuleKindLetter(name) + kind + "_" + id + "----" + name, name);
  }
}

void RuleTreeController::addCategoryNodeForRule(const QString& kind, const QString& id, const QString& category) {
  RuleTree* tree = trees_.ofKind(kind);
  tree->addChild(kind + "_" + id, "CAT" + kind + "_" + id, "Categorie");
  if (!category.isEmpty()) tree->addChild("CAT" + kind + "_" + id, "CAT1" + kind + "_" + id, category);
}

void RuleTreeController::addRulePartNodes(const QString& kind, const QString& id, const rulebase::PartFlags& has,
                                          const QStringList& dependsOn, const QStringList& usedBy,
                                          const QString& category) {
  for (int p = 0; p < rulebase::PartCount; ++p) {
    const QString& part = language::kPartNames[p];
    QString text = has[p] ? part : part + " - ToDo";
    if (p == rulebase::NF) text = has[p] ? QStringLiteral("NFQ") : QStringLiteral("  NF - ToDo");
    addPartNode(kind, id, part, text);
  }
  addDependencyNodes("DEP", "Depends On", kind, id, dependsOn);
  addDependencyNodes("USE", "Used by", kind, id, usedBy);
  addCategoryNodeForRule(kind, id, category);
}

void RuleTreeController::onRuleNodeClick(const QString& key, int button, bool doubleClick) {
  const DecodedNodeKey d = decodeNodeKey(key);
  if (button == 2 || d.kind.isEmpty()) return;
  if (d.isRuleNode()) {
    if (!doubleClick) {
      base_.expandDependsOnClosure(d.id);
      base_.expandUsedByClosure(d.id);
      for (const rulebase::RuleRecord& r : base_.ruleTable)
        if (r.jointId.compare(d.id, Qt::CaseInsensitive) == 0) {
          addRulePartNodes(d.kind, d.id, r.has, r.dependsOn, r.usedBy, r.subtypename);
          break;
        }
    } else if (actions_.openRule) {
      actions_.openRule(d.kind, d.id, 0);
    }
    return;
  }
  if (!actions_.openRule) return;
  if (!d.part.isEmpty()) {
    actions_.openRule(d.kind, d.id, d.kind == u"SubRul" ? -1 : int(language::kPartNames.indexOf(d.part)));
  } else if (!d.relatedName.isEmpty()) {
    const QString kind = d.relatedLetter == u"S" ? QStringLiteral("SubRul") : QStringLiteral("ComRul");
    actions_.openRule(kind, d.relatedName, -1);
  }
}

QStringList RuleTreeController::faultyCategories() const {
  QStringList names;
  for (const rulebase::CategoryRecord& c : base_.categoryTable)
    if (c.status == u"ERROR" && c.subtypename != rulebase::kCategoryNone &&
        c.subtypename != rulebase::kCategoryUntitled)
      names.append(c.subtypename);
  return names;
}

}  // namespace zelmo::shell
