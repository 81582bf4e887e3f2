// The category dialog of the active rule.
#include "zelmo/shell/category_dialog.h"

#include "zelmo/language/setup_settings.h"
#include "zelmo/language/twips.h"
#include "zelmo/saving/category_move.h"
#include "zelmo/shell/text_tables.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace zelmo::shell {

using language::kTwipsPerPixel;

namespace {

// Runs a modal dialog that picks a category for a rule. Two lists are filled from the rule base; a
// click in either puts the name in a read-only field, and a click in the first also shows that
// category's signature in the preview. On acceptance the answer is read back from that field and
// the preview, so the click handlers must keep the two in step. The handlers capture locals by
// reference, which holds because the dialog runs and ends inside the one call.
QLabel* namedLabel(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QPushButton* namedButton(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // In a dialog an auto-default button becomes the default when it gets the focus. Turning that
  // off keeps Enter on the one default button set below.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

std::optional<CategoryDialogChoice> askCategory(QWidget* parent, const CategoryDialogInput& input) {
  QDialog dialog(parent);
  dialog.setObjectName("ActualCategorie");
  dialog.setWindowTitle(capText(70));
  // The customize hint drops the standard decorations, so only the title and the close button
  // named here remain. Closing the window that way counts as Cancel.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setFixedSize(6960 / kTwipsPerPixel, 5076 / kTwipsPerPixel);

  auto* grid = new QGridLayout(&dialog);
  auto* applied = new QListWidget(&dialog);
  applied->setObjectName("lstCatU");
  auto* unused = new QListWidget(&dialog);
  unused->setObjectName("lstCatN");
  auto* unusedLabel = namedLabel(capText(72), "lblCatN", &dialog);
  // The preview shows the signature as the rule windows show a part: coloured and checked.
  auto* preview = new editor::CodeEditor(&dialog);
  preview->setObjectName("txtCatQ");
  preview->applyPreferences(language::setupSettings());
  if (input.colourQ) preview->setColouring(input.colourQ);
  preview->setReadOnly(true);
  auto* previewLabel = namedLabel(capText(73), "lblCatQ", &dialog);
  auto* chosen = new QLineEdit(&dialog);
  chosen->setObjectName("txtCat");
  chosen->setReadOnly(true);
  auto* currentCategory = namedLabel(input.current, "lblActual1", &dialog);
  QFont bold = currentCategory->font();
  bold.setBold(true);
  currentCategory->setFont(bold);
  auto* showAll = new QCheckBox(capText(77), &dialog);
  showAll->setObjectName("chAll");

  grid->addWidget(namedLabel(capText(71), "lblCatU", &dialog), 0, 0);
  grid->addWidget(applied, 1, 0, 3, 1);
  grid->addWidget(unusedLabel, 4, 0);
  grid->addWidget(unused, 5, 0);
  grid->addWidget(showAll, 6, 0);
  grid->addWidget(namedLabel(capText(74), "lblActual0", &dialog), 0, 1);
  grid->addWidget(currentCategory, 1, 1);
  grid->addWidget(namedLabel(capText(75), "lblCat", &dialog), 2, 1);
  grid->addWidget(chosen, 3, 1);
  grid->addWidget(previewLabel, 4, 1);
  grid->addWidget(preview, 5, 1);
  grid->setRowStretch(5, 1);
  // A sub rule has no part Q, so the preview and its label are hidden for it.
  previewLabel->setVisible(input.complete);
  preview->setVisible(input.complete);

  // Runs again at each toggle of the check box, with its state as the argument. It rebuilds both
  // lists but leaves the chosen name and the preview alone, so an earlier choice outlasts the
  // toggle.
  auto fill = [&](bool all) {
    const saving::CategoryChoices choices = saving::categoryChoices(input.base, input.current, input.qText, all);
    applied->clear();
    applied->addItems(choices.applied);
    unused->clear();
    unused->addItems(choices.unused);
    unusedLabel->setVisible(!all);
    unused->setVisible(!all);
  };
  // The check box sends no signal for its initial state, so the first fill is called directly.
  fill(false);
  QObject::connect(showAll, &QCheckBox::toggled, &dialog, fill);
  QObject::connect(applied, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
    chosen->setText(item->text());
    const QString signature = saving::signatureText(input.base, item->text());
    // The formatter runs only when one was given and there is a signature to lay out.
    preview->setRuleText(signature.isEmpty() || !input.formatQ ? signature : input.formatQ(signature));
  });
  QObject::connect(unused, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
    chosen->setText(item->text());
    // Clears the signature of an earlier click, which would otherwise be returned with this
    // category.
    preview->setRuleText(QString());
  });

  auto* buttons = new QHBoxLayout;
  QPushButton* newCategory = namedButton(capText(76), "btnNewCat", &dialog);
  QPushButton* ok = namedButton(capText(61), "btnOK", &dialog);
  QPushButton* okWithQ = namedButton(capText(78), "btnOKQ", &dialog);
  QPushButton* cancel = namedButton(capText(62), "btnCancel", &dialog);
  okWithQ->setDefault(true);
  for (QPushButton* b : {newCategory, ok, okWithQ, cancel}) buttons->addWidget(b);
  grid->addLayout(buttons, 7, 0, 1, 2);

  bool withQ = false;
  QObject::connect(newCategory, &QPushButton::clicked, &dialog, [&] {
    if (!input.newCategory) return;
    // The new name is only added to the list; the user still has to click it to choose it.
    if (const std::optional<QString> created = input.newCategory()) unused->addItem(*created);
  });
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(okWithQ, &QPushButton::clicked, &dialog, [&] {
    withQ = true;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // For a sub rule withQ stays false even when the button with Q closed the dialog.
  return CategoryDialogChoice{chosen->text().trimmed(), withQ && input.complete, preview->ruleText()};
}

}  // namespace zelmo::shell
