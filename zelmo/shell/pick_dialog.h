// The pick dialogs: OpenList (every rule of the tree tab's kind) and OpenToDo (complete rules
// missing a part), with selection by typed prefix; their place is written when they close.
#pragma once

#include "zelmo/rulebase/rule_base.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QListWidget;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::shell {

class RulePickDialog : public QDialog {
  Q_OBJECT
 public:
  // OpenList for the tree tab (0 complete, 1 sub, 2 empty, 3 all rules).
  static RulePickDialog* openList(const rulebase::RuleBase& base, int treeTab, platform::settings::SettingsStore& settings,
                                  QWidget* parent);
  static RulePickDialog* openToDo(const rulebase::RuleBase& base, platform::settings::SettingsStore& settings,
                                  QWidget* parent);

  QListWidget* list() const { return list_; }
  QLineEdit* typed() const { return typed_; }
  // The selected entry, empty when none.
  QString selectedName() const;
  // OpenToDo: the part whose missing rules are listed.
  void showToDo(rulebase::Part part);

 protected:
  void done(int result) override;

 private:
  // positionKey: the prefix of the "Posicion" keys of the dialog's place.
  RulePickDialog(const QString& name, const QString& positionKey, platform::settings::SettingsStore& settings,
                 QWidget* parent);
  void setNames(const QStringList& names);

  const rulebase::RuleBase* base_ = nullptr;
  platform::settings::SettingsStore& settings_;
  QString positionKey_;
  QListWidget* list_ = nullptr;
  QLineEdit* typed_ = nullptr;
};

}  // namespace zelmo::shell
