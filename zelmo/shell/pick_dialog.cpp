// Building and filling the pick dialogs.
#include "zelmo/shell/pick_dialog.h"

#include "zelmo/language/dialog_positions.h"
#include "zelmo/language/token_rows.h"
#include "zelmo/rulebase/rule_picking.h"
#include "zelmo/shell/text_tables.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelmo::shell {

RulePickDialog::RulePickDialog(const QString& name, const QString& positionKey,
                               platform::settings::SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), positionKey_(positionKey) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  typed_ = new QLineEdit(this);
  layout->addWidget(list_, 1);
  connect(typed_, &QLineEdit::textChanged, this, [this](const QString& text) {
    QStringList names;
    for (int i = 0; i < list_->count(); ++i) names.append(list_->item(i)->text());
    const int hit = rulebase::selectByPrefix(names, text);
    if (hit >= 0) list_->setCurrentRow(hit);
    else list_->clearSelection();
  });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const QSignalBlocker quiet(typed_);
    typed_->setText(item->text());
  });
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(capText(61), QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  buttons->addButton(capText(62), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(typed_);
  layout->addWidget(buttons);
  resize(320, 420);
}

RulePickDialog* RulePickDialog::openList(const rulebase::RuleBase& base, int treeTab,
                                         platform::settings::SettingsStore& settings, QWidget* parent) {
  auto* dialog = new RulePickDialog("OpenList", "NewList", settings, parent);
  const char kinds[] = {'C', 'S', 'N', 'A'};
  const char* titles[] = {"Complete Rules", "Sub Rules", "Empty Rules", "ALL Rules"};
  const int tab = std::clamp(treeTab, 0, 3);
  dialog->list_->setObjectName("lstRules");
  dialog->typed_->setObjectName("txtRules");
  dialog->layout()->addWidget(new QLabel(capText(101), dialog));
  dialog->setWindowTitle(capText(100) + QString::fromLatin1(titles[tab]));
  dialog->setNames(rulebase::pickNames(base, kinds[tab]));
  return dialog;
}

RulePickDialog* RulePickDialog::openToDo(const rulebase::RuleBase& base, platform::settings::SettingsStore& settings,
                                         QWidget* parent) {
  auto* dialog = new RulePickDialog("OpenToDo", "NewListToDo", settings, parent);
  dialog->base_ = &base;
  dialog->list_->setObjectName("lstToDo");
  dialog->typed_->setObjectName("txtToDo");
  auto* frame = new QGroupBox(capText(103), dialog);
  frame->setObjectName("FrameToDo");
  auto* options = new QHBoxLayout(frame);
  auto* group = new QButtonGroup(dialog);
  const rulebase::Part parts[] = {rulebase::D, rulebase::A, rulebase::T, rulebase::TPQ, rulebase::TPG, rulebase::TPS};
  for (int i = 0; i < 6; ++i) {
    auto* option = new QRadioButton(language::kPartNames[parts[i]], frame);
    option->setObjectName(QStringLiteral("optToDo%1").arg(i));
    group->addButton(option, i);
    options->addWidget(option);
    connect(option, &QRadioButton::clicked, dialog, [dialog, part = parts[i]] { dialog->showToDo(part); });
  }
  static_cast<QVBoxLayout*>(dialog->layout())->insertWidget(0, frame);
  dialog->layout()->addWidget(new QLabel(capText(104), dialog));
  group->button(0)->setChecked(true);
  dialog->showToDo(rulebase::D);
  return dialog;
}

void RulePickDialog::showToDo(rulebase::Part part) {
  setNames(rulebase::toDoNames(*base_, part));
  setWindowTitle(capText(102) + " " + language::kPartNames[part]);
}

void RulePickDialog::setNames(const QStringList& names) {
  list_->clear();
  list_->addItems(names);
}

QString RulePickDialog::selectedName() const {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  return chosen.isEmpty() ? QString() : chosen.front()->text();
}

void RulePickDialog::done(int result) {
  language::rememberPosition(pos(), positionKey_, settings_);
  QDialog::done(result);
}

}  // namespace zelmo::shell
