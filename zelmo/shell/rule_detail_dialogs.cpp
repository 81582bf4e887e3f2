// The description, author and save-or-delete dialogs of the rule windows.
#include "zelmo/shell/rule_detail_dialogs.h"

#include "zelmo/language/dialog_positions.h"
#include "zelmo/shell/text_tables.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo::shell {

namespace {

// A fixed-size dialog without minimise and maximise buttons; with or without a close box.
void makeFixed(QDialog& dialog, bool closeBox = true) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox) flags |= Qt::WindowCloseButtonHint;
  dialog.setWindowFlags(flags);
  dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QDialogButtonBox* okCancelButtons(QDialog& dialog, const char* okName, const char* cancelName) {
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(capText(61), QDialogButtonBox::AcceptRole)->setObjectName(okName);
  buttons->addButton(capText(62), QDialogButtonBox::RejectRole)->setObjectName(cancelName);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// The question dialog: Escape cancels only while Cancel may be pressed.
class QuestionDialog : public QDialog {
 public:
  using QDialog::QDialog;
  bool cancelAllowed = false;
  void reject() override {
    if (cancelAllowed) QDialog::reject();
  }
};

}  // namespace

std::optional<saving::RuleDescriptions> askDescriptions(QWidget* parent, platform::settings::SettingsStore& settings,
                                                        const saving::RuleDescriptions& current) {
  QDialog dialog(parent);
  dialog.setObjectName("DescriptRule");
  dialog.setWindowTitle(capText(80));
  auto* layout = new QVBoxLayout(&dialog);

  auto* rulesNew = new QGroupBox(capText(81), &dialog);
  rulesNew->setObjectName("Frame1");
  auto* first = new QFormLayout(rulesNew);
  auto* shortText = new QLineEdit(current.shortText, rulesNew);
  shortText->setObjectName("txtDR1");
  shortText->setMinimumWidth(420);
  auto* longText = new QPlainTextEdit(current.longText, rulesNew);
  longText->setObjectName("txtDR2");
  longText->setFixedHeight(120);
  longText->setTabChangesFocus(true);
  first->addRow(label(capText(82), "lblDR1", rulesNew), shortText);
  first->addRow(label(capText(83), "lblDR2", rulesNew), longText);
  layout->addWidget(rulesNew);

  auto* rules2nd = new QGroupBox(capText(84), &dialog);
  rules2nd->setObjectName("Frame2");
  auto* second = new QFormLayout(rules2nd);
  auto* secondText = new QLineEdit(current.secondText, rules2nd);
  secondText->setObjectName("txtDR3");
  QObject::connect(secondText, &QLineEdit::editingFinished, secondText,
                   [secondText] { secondText->setText(saving::tidySecondDescription(secondText->text())); });
  second->addRow(label(capText(85), "lblDR3", rules2nd), secondText);
  layout->addWidget(rules2nd);
  layout->addWidget(okCancelButtons(dialog, "btnOK", "btnCancel"));
  makeFixed(dialog);

  if (language::execRememberingPosition(dialog, "DescriptRule", settings) != QDialog::Accepted) return std::nullopt;
  return saving::acceptedDescriptions({shortText->text(), longText->toPlainText(), secondText->text()});
}

std::optional<QString> askAuthor(QWidget* parent, platform::settings::SettingsStore& settings,
                                 const QList<rulebase::AuthorRecord>& authors, const QString& current) {
  QDialog dialog(parent);
  dialog.setObjectName("AuthorSet");
  dialog.setWindowTitle(capText(281));
  auto* layout = new QVBoxLayout(&dialog);
  auto* chosen = label(current, "lblAuthor", &dialog);
  chosen->setFrameShape(QFrame::StyledPanel);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("lstAuthor");
  list->addItems(saving::authorNames(authors));
  list->setMinimumWidth(300);
  // The current author is the list's choice too; only the user's pick changes the label.
  if (const auto match = list->findItems(current, Qt::MatchFixedString); !match.isEmpty())
    list->setCurrentItem(match.first());
  for (auto signal : {&QListWidget::itemClicked, &QListWidget::itemActivated})
    QObject::connect(list, signal, chosen, [chosen](QListWidgetItem* item) { chosen->setText(item->text()); });
  layout->addWidget(chosen);
  layout->addWidget(list);
  layout->addWidget(okCancelButtons(dialog, "cmdOK", "cmdCancel"));
  makeFixed(dialog);
  if (language::execRememberingPosition(dialog, "Author", settings) != QDialog::Accepted) return std::nullopt;
  return chosen->text();
}

saving::SaveAnswer askSaveOrDelete(QWidget* parent, platform::settings::SettingsStore& settings, RuleQuestion question,
                                   const QString& ruleId, bool cancelAllowed) {
  QuestionDialog dialog(parent);
  dialog.cancelAllowed = cancelAllowed;
  dialog.setObjectName("SaveDeleteYesNoCancel");
  dialog.setWindowTitle(capText(question == RuleQuestion::Save ? 15 : 271));
  auto* layout = new QVBoxLayout(&dialog);
  // The rule's name alone does not say what Yes does.
  auto* asked = label(question == RuleQuestion::Save ? QStringLiteral("Save the changes of this rule to the database?")
                                                     : QStringLiteral("Delete this rule from the database?"),
                      "lblQuestion", &dialog);
  asked->setAlignment(Qt::AlignCenter);
  layout->addWidget(asked);
  auto* name = label(ruleId, "lblNameRule", &dialog);
  name->setAlignment(Qt::AlignCenter);
  name->setMinimumWidth(260);
  layout->addWidget(name);
  auto* buttons = new QHBoxLayout;
  saving::SaveAnswer answer = saving::SaveAnswer::Cancel;
  auto button = [&](const QString& text, const char* objectName, saving::SaveAnswer meaning) {
    auto* b = new QPushButton(text, &dialog);
    b->setObjectName(objectName);
    QObject::connect(b, &QPushButton::clicked, &dialog, [&answer, &dialog, meaning] {
      answer = meaning;
      dialog.accept();
    });
    buttons->addWidget(b);
    return b;
  };
  button(msgText(119), "btnYes", saving::SaveAnswer::Yes)->setDefault(true);
  button(msgText(118), "btnNo", saving::SaveAnswer::No);
  // A question without Cancel shows Yes and No only.
  button(capText(62), "btnCancel", saving::SaveAnswer::Cancel)->setVisible(cancelAllowed);
  layout->addLayout(buttons);
  makeFixed(dialog, false);
  language::execRememberingPosition(dialog, "Delete", settings);
  return answer;
}

}  // namespace zelmo::shell
