// The export's two dialogs: the selection of rules to export (three lists, an export list and a
// find panel) and the confirmation of what an export will write.
#pragma once

#include "zelmo/exchange/export_run.h"
#include "zelmo/exchange/export_selection.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QWidget;

namespace zelmo::exchange {

using TextLookup = std::function<QString(int number)>;

// Shows every collected rule ("CR - " complete, "SR - " sub-rule) and table ticked, and the
// messages box unticked; OK keeps the ticked ones in the choice.
class ExportConfirmDialog : public QDialog {
 public:
  ExportConfirmDialog(ExportChoice& choice, const TextLookup& caption, QWidget* parent = nullptr);
  void accept() override;

 private:
  ExportChoice& choice_;
  QListWidget* rules_;
  QListWidget* tables_;
  QCheckBox* messages_;
};

// The rules to export, gathered from the complete-rule, sub-rule and category tabs; Ctrl+Alt
// with a key opens the find panel over the tabs.
class ExportSelectDialog : public QDialog {
 public:
  ExportSelectDialog(const rulebase::RuleBase& base, const TextLookup& caption, QWidget* parent = nullptr);
  // The export list in its order, after OK.
  QStringList chosen() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addSelected();
  void removeSelected();
  void find(const QString& text);
  QListWidget* currentList() const;

  const rulebase::RuleBase& base_;
  QTabWidget* tabs_;
  QListWidget* lists_[3];
  QListWidget* exportList_;
  QWidget* findPanel_;
  QLineEdit* findText_;
};

}  // namespace zelmo::exchange
