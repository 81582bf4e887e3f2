// The import dialog: what an exchange file holds, each rule's standing against the rule base
// and the open windows, and the boxes that choose what to open, save and copy.
#pragma once

#include "zelmo/exchange/import_rules_model.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QTableView;
class QTableWidget;

namespace zelmo::exchange {

class ImportDialog : public QDialog {
 public:
  using TextLookup = std::function<QString(int number)>;
  ImportDialog(ImportList& rules, const QList<ImportTableEntry>& tables, const rulebase::RuleBase& base,
               std::function<bool(const QString& id)> isOpen, const TextLookup& caption, const TextLookup& message,
               QWidget* parent = nullptr);

  // After OK: the boxes as the user left them (the list carries the new names).
  const ImportChoice& choice() const { return choice_; }

  // Gives row `row` a new name unless it is refused; the refusal text otherwise.
  QString rename(int row, const QString& name);

 private:
  void tableTickClicked(int row, int column);
  void askNewName(int row);

  ImportList& rules_;
  const QList<ImportTableEntry>& tables_;
  const rulebase::RuleBase& base_;
  std::function<bool(const QString&)> isOpen_;
  TextLookup caption_, message_;
  ImportChoice choice_;
  QTableView* ruleTable_;
  ImportRulesModel* ruleModel_;
  QTableWidget* tableTable_;
  QCheckBox* messages_;
  bool spreading_ = false;
};

}  // namespace zelmo::exchange
