// The dialogs of saving and naming rules.
#include "zelmo/shell/rule_dialogs.h"

#include "platform/ui/ui_services.h"
#include "zelmo/language/dialog_positions.h"
#include "zelmo/shell/text_tables.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zelmo::shell {

namespace {

constexpr int kMaxNameLength = 32;
constexpr int kMaxCategoryNameLength = 16;

// A rule-name box: it takes the name as typed or pasted; leaving it cuts the name to 32
// characters and then takes its blanks out (savedAsName), and so does takenName on OK.
QLineEdit* nameBox(QWidget* parent, const char* objectName) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(objectName);
  QObject::connect(box, &QLineEdit::editingFinished, box, [box] { box->setText(savedAsName(box->text())); });
  return box;
}
QString takenName(QLineEdit* box) {
  box->setText(savedAsName(box->text()));
  return box->text();
}

// OK and Cancel; OK runs `accept` which decides whether the dialog closes.
QDialogButtonBox* okCancel(QDialog& dialog, const std::function<bool()>& accept) {
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(capText(61), QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
  buttons->addButton(capText(62), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, accept] {
    if (accept()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

// Shows the refusal of a name; true when there is none.
bool nameAccepted(const NameCheck& check, const QString& name) {
  const QString problem = check(name);
  if (problem.isEmpty()) return true;
  platform::ui::current().messageBox(problem, msgText(1), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  return false;
}

}  // namespace

std::optional<NewRuleChoice> askNewRule(QWidget* parent, platform::settings::SettingsStore& settings,
                                        const QStringList& categories, const QString& category,
                                        const NameCheck& check) {
  QDialog dialog(parent);
  dialog.setObjectName("NewRule");
  dialog.setWindowTitle(capText(90));
  auto* form = new QFormLayout(&dialog);
  QLineEdit* name = nameBox(&dialog, "txtNameR");
  auto* list = new QListWidget(&dialog);
  list->setObjectName("lstCat");
  list->addItems(categories);
  const auto match = list->findItems(category, Qt::MatchFixedString);
  list->setCurrentItem(match.isEmpty() ? list->item(0) : match.first());
  form->addRow(capText(91), name);
  form->addRow(capText(92), list);
  NewRuleChoice choice;
  form->addRow(okCancel(dialog, [&] {
    choice.id = takenName(name);
    choice.category = list->currentItem() ? list->currentItem()->text() : QString();
    return nameAccepted(check, choice.id);
  }));
  if (language::execRememberingPosition(dialog, "NewRule", settings) != QDialog::Accepted) return std::nullopt;
  return choice;
}

QString savedAsName(const QString& typed) { return typed.left(kMaxNameLength).remove(u' '); }

std::optional<QString> askSaveAsName(QWidget* parent, platform::settings::SettingsStore& settings,
                                     const QString& ruleId, const NameCheck& check) {
  QDialog dialog(parent);
  dialog.setObjectName("SaveAsDB");
  dialog.setWindowTitle(capText(111) + " - " + ruleId);
  auto* form = new QFormLayout(&dialog);
  QLineEdit* name = nameBox(&dialog, "txtSaveAs");
  form->addRow(capText(112), name);
  QString chosen;
  form->addRow(okCancel(dialog, [&] {
    chosen = takenName(name);
    return nameAccepted(check, chosen);
  }));
  if (language::execRememberingPosition(dialog, "SaveAs", settings) != QDialog::Accepted) return std::nullopt;
  return chosen;
}

std::optional<QList<int>> askSaveAll(QWidget* parent, platform::settings::SettingsStore& settings,
                                     const QStringList& rows, bool cancelAllowed) {
  QDialog dialog(parent);
  dialog.setObjectName("SaveAll");
  dialog.setWindowTitle(capText(110));
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("lstSaveAll");
  for (const QString& row : rows) {
    auto* item = new QListWidgetItem(row, list);
    item->setCheckState(Qt::Checked);
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(capText(61), QDialogButtonBox::AcceptRole);
  QPushButton* no = buttons->addButton(msgText(118), QDialogButtonBox::DestructiveRole);
  QPushButton* cancel = buttons->addButton(capText(62), QDialogButtonBox::RejectRole);
  ok->setObjectName("btnOK");
  no->setObjectName("btnNo");
  cancel->setObjectName("btnCancel");
  cancel->setVisible(cancelAllowed);  // only the exit may cancel
  layout->addWidget(buttons);
  enum { Cancelled, Yes, No } answer = Cancelled;
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    answer = Yes;
    dialog.accept();
  });
  QObject::connect(no, &QPushButton::clicked, &dialog, [&] {
    answer = No;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  language::execRememberingPosition(dialog, "SaveAll", settings);
  if (answer == Cancelled && cancelAllowed) return std::nullopt;
  QList<int> ticked;
  if (answer == Yes)
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) ticked << i;
  return ticked;
}

std::optional<NewCategory> askNewCategory(QWidget* parent, const NameCheck& check) {
  QDialog dialog(parent);
  dialog.setObjectName("newCategorie");
  dialog.setWindowTitle(capText(93));
  auto* form = new QFormLayout(&dialog);
  auto* name = new QLineEdit(&dialog);
  name->setObjectName("txtNCat");
  auto* notes = new QLineEdit(&dialog);
  notes->setObjectName("txtNotes");
  notes->setMaxLength(255);
  form->addRow(capText(93), name);
  form->addRow(capText(95), notes);
  // A name has at most 16 characters and no blank: a longer one is cut, keeping the caret; an
  // edit that brings a blank is refused and the name stays as it was.
  auto accepted = std::make_shared<QString>();
  QObject::connect(name, &QLineEdit::textEdited, name, [name, accepted](const QString& text) {
    const qsizetype caret = name->cursorPosition();
    const QString cut = text.left(kMaxCategoryNameLength);
    if (cut.count(u' ') > accepted->count(u' ')) {
      name->setText(*accepted);
      name->setCursorPosition(std::min<qsizetype>(caret - 1, accepted->size()));
      return;
    }
    *accepted = cut;
    if (cut != text) {
      name->setText(cut);
      name->setCursorPosition(std::min<qsizetype>(caret, cut.size()));
    }
  });
  NewCategory chosen;
  auto* buttons = okCancel(dialog, [&] {
    chosen = {name->text().trimmed(), notes->text().trimmed()};
    if (const QString problem = check(chosen.name); !problem.isEmpty()) {
      platform::ui::current().messageBox(problem, msgText(1), platform::ui::Buttons::Ok, platform::ui::Icon::Information);
      return false;
    }
    return true;
  });
  buttons->findChild<QPushButton*>("btnOK")->setObjectName("NCatOK");
  buttons->findChild<QPushButton*>("btnCancel")->setObjectName("NCatCancel");
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return chosen;
}

}  // namespace zelmo::shell
