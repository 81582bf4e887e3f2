// The question form and its layout rule.
#include "tarsel/model/yes_no_dialog.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "tarsel/model/messages.h"

namespace tarsel {

YesNoLayout yesNoLayout(int labelWidth, bool singleButton, int buttonWidth) {
  YesNoLayout layout;
  // The designed width is 230; a longer text widens the form to its width + 40.
  if (labelWidth + 40 > 230) layout.formWidth = labelWidth + 40;
  if (singleButton) {
    layout.yesX = (layout.formWidth - buttonWidth) / 2;
  } else {
    layout.yesX = (layout.formWidth - 143) / 2;
    layout.noX = layout.yesX + 74;
  }
  return layout;
}

TDyesno::TDyesno(const QString& caption, const QString& text, int defaultButton, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(caption);
  Label1 = new QLabel(text, this);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->adjustSize();
  Button1 = new QPushButton(QStringLiteral("Да"), this);
  Button2 = new QPushButton(QStringLiteral("Нет"), this);
  Button1->setFixedWidth(69);
  Button2->setFixedWidth(69);
  connect(Button1, &QPushButton::clicked, this, [this] { done(kAnswerYes); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(kAnswerNo); });

  const bool single = defaultButton == -1;
  const YesNoLayout layout = yesNoLayout(Label1->width(), single);
  const int buttonsY = Label1->height() + 30;
  setFixedSize(layout.formWidth, buttonsY + Button1->sizeHint().height() + 14);
  Label1->move((layout.formWidth - Label1->width()) / 2, 14);
  Button1->move(layout.yesX, buttonsY);
  Button2->move(layout.noX, buttonsY);
  if (single) {
    Button1->setText(QStringLiteral("OK"));
    Button2->hide();
  }
  QPushButton* focused = single || defaultButton == 1 ? Button1 : Button2;
  focused->setDefault(true);
  focused->setFocus();
}

}  // namespace tarsel
