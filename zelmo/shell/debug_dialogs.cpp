// The debugger's question forms.
#include "zelmo/shell/debug_dialogs.h"

#include "platform/ui/ui_services.h"
#include "zelmo/debugger/numbers.h"
#include "zelmo/shell/text_tables.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelmo::shell {

namespace {
constexpr Qt::WindowFlags kNoCloseBox = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QPushButton* okButton(QWidget* parent, const QString& name) {
  auto* ok = new QPushButton(capText(61), parent);
  ok->setObjectName(name);
  ok->setDefault(true);
  return ok;
}
}  // namespace

ComparisonDialog::ComparisonDialog(const QString& functionName, QWidget* parent) : QDialog(parent, kNoCloseBox) {
  setObjectName("Ifing_Prepare");
  setWindowTitle(functionName);
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(capText(176), this);
  auto* options = new QVBoxLayout(frame);
  true_ = new QRadioButton(capText(177), frame);
  true_->setObjectName("optTrue");
  false_ = new QRadioButton(capText(178), frame);
  false_->setObjectName("optFalse");
  auto* unrecognized = new QRadioButton(capText(179), frame);
  unrecognized->setObjectName("optUnreco");
  for (QRadioButton* option : {true_, false_, unrecognized}) options->addWidget(option);
  true_->setChecked(true);
  layout->addWidget(frame);
  QPushButton* ok = okButton(this, "OK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok);
}

QString ComparisonDialog::answer() const {
  return true_->isChecked() ? QStringLiteral("1") : false_->isChecked() ? QStringLiteral("0") : QStringLiteral("Unrecognized");
}

NumberDialog::NumberDialog(const QString& functionName, double minimum, QWidget* parent)
    : QDialog(parent, kNoCloseBox), minimum_(minimum) {
  setObjectName("InputIntegerR");
  setWindowTitle(capText(246) + " - " + functionName);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLineEdit(this);
  text_->setObjectName("txtNumber");
  layout->addWidget(text_);
  QPushButton* ok = okButton(this, "btnOK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

void NumberDialog::accept() {
  number_ = debugger::readEnteredNumber(text_->text(), minimum_);
  if (!number_) {
    platform::ui::current().messageBox(msgText(158), msgText(43), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
    return;
  }
  QDialog::accept();
}

}  // namespace zelmo::shell
