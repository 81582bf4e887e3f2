// The four rule trees of the main window: complete, sub and empty rules, and all rules under
// their categories; filled from the rule base, a rule's branches built when it is first clicked.
#pragma once

#include "zelmo/rulebase/rule_base.h"
#include "zelmo/shell/rule_tree_keys.h"

#include <QHash>
#include <QTreeWidget>
#include <functional>

namespace zelmo::shell {

// A tree whose nodes are found by key; adding a key that exists gives nullptr.
class RuleTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit RuleTree(const QString& name, QWidget* parent = nullptr);

  QTreeWidgetItem* addRoot(const QString& key, const QString& text);
  // Under the parent's children, in text order when the parent sorts them.
  QTreeWidgetItem* addChild(const QString& parentKey, const QString& key, const QString& text);
  QTreeWidgetItem* node(const QString& key) const { return nodes_.value(key); }
  static QString keyOf(const QTreeWidgetItem* item);
  // The first node, depth first, whose text equals text exactly.
  QTreeWidgetItem* findByText(const QString& text) const;
  void setSortsChildren(QTreeWidgetItem* item);
  void removeAllNodes();

 private:
  QHash<QString, QTreeWidgetItem*> nodes_;
};

struct RuleTreeSet {
  RuleTree* comRul = nullptr;    // TVComRul
  RuleTree* subRul = nullptr;    // TVSubRul
  RuleTree* nulRul = nullptr;    // TVNulRul
  RuleTree* categorie = nullptr; // TVCategorie
  RuleTree* ofKind(const QString& kind) const;
};

// What the tree commands ask of the rest of the program.
struct RuleTreeActions {
  // Open a rule in a window: kind prefix, id, part tab (-1: the window's choice).
  std::function<void(const QString& kind, const QString& id, int tab)> openRule;
  // Progress of a fill: position and count.
  std::function<void(int position, int count)> progress;
};

class RuleTreeController {
 public:
  RuleTreeController(RuleTreeSet trees, rulebase::RuleBase& base, RuleTreeActions actions);

  void fillRuleTrees();
  void addRulePartNodes(const QString& kind, const QString& id, const rulebase::PartFlags& has,
                        const QStringList& dependsOn, const QStringList& usedBy, const QString& category);
  // A click on a node (or on no node, with the key alone); button 2 is the right button.
  void onRuleNodeClick(const QString& key, int button, bool doubleClick);
  // Names of the categories whose rules disagree on part Q ("None" and "Untitled" left out).
  QStringList faultyCategories() const;

 private:
  void addPartNode(const QString& kind, const QString& id, const QString& part, const QString& text);
  void addDependencyNodes(const QString& head, const QString& title, const QString& kind, const QString& id,
                          const QStringList& names);
  void addCategoryNodeForRule(const QString& kind, const QString& id, const QString& category);

  RuleTreeSet trees_;
  rulebase::RuleBase& base_;
  RuleTreeActions actions_;
};

}  // namespace zelmo::shell
