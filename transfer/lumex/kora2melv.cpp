// Lumex's dialog: shows the session's state and forwards the button to it.
#include "transfer/lumex/kora2melv.h"

#include "platform/ui/guarded.h"
#include "platform/ui/ui_services.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace transfer {

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;

const QString& caption() {
  static const QString text = QString::fromUtf8(kLumexCaption);
  return text;
}

void message(const QString& text, Icon icon) { platform::ui::current().messageBox(text, caption(), Buttons::Ok, icon); }

QString why(platform::winmsg::SendResult::Status status) {
  using Status = platform::winmsg::SendResult::Status;
  switch (status) {
    case Status::Ok: break;
    case Status::Gone: return QStringLiteral("Окно AutoCAD закрыто, команда импорта не передана");
    case Status::TimedOut: return QStringLiteral("AutoCAD не ответил на команду импорта");
    case Status::Refused: return QStringLiteral("AutoCAD отклонил команду импорта");
  }
  return {};
}

}  // namespace

Tkora2melv::Tkora2melv(const LumexArguments& arguments, ReaderCommand reader, QWidget* parent)
    : QDialog(parent),
      arguments_(arguments),
      session_(arguments.target, arguments.cadWindow, std::move(reader), caption()),
      Label1(new QLabel(this)),
      ProgressBar1(new QProgressBar(this)),
      Bloadpr(new QPushButton(QStringLiteral("Выбрать проект"), this)) {
  setObjectName(QStringLiteral("kora2melv"));
  setWindowTitle(caption());
  setFixedSize(326, 81);
  Label1->setObjectName(QStringLiteral("Label1"));
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(10, 50, 305, 16);
  ProgressBar1->setTextVisible(false);
  Bloadpr->setObjectName(QStringLiteral("Bloadpr"));
  Bloadpr->setGeometry(10, 12, 115, 23);
  showWaiting();

  connect(Bloadpr, &QPushButton::clicked, this, [this] { platform::ui::guarded([this] { bloadprClick(); }); });
  connect(&session_, &TransferSession::started, this, &Tkora2melv::importStarted);
  connect(&session_, &TransferSession::progressed, ProgressBar1, &QProgressBar::setValue);
  connect(&session_, &TransferSession::stepped, this, [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
  connect(&session_, &TransferSession::readerEnded, this, [this] { Bloadpr->setEnabled(true); });
  connect(&session_, &TransferSession::failed, this, &Tkora2melv::importFailed);
  // The reader waits in its send until the handler returns, so AutoCAD is called afterwards.
  connect(&session_, &TransferSession::done, this, [this] { QTimer::singleShot(0, this, &Tkora2melv::handOver); });
}

Tkora2melv::~Tkora2melv() = default;

void Tkora2melv::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, [this] { platform::ui::guarded([this] { formShow(); }); });
}

// Without a live AutoCAD window there is nothing to import into: say so and end.
void Tkora2melv::formShow() {
  if (!arguments_.problem.isEmpty()) message(arguments_.problem, Icon::Critical);
  const QString endpointError = session_.endpointError();
  if (!endpointError.isEmpty()) {
    message(endpointError, Icon::Critical);
    close();
  } else if (!arguments_.cadWindow || !platform::winmsg::isWindow(arguments_.cadWindow)) {
    message(QStringLiteral("Не найден AutoCAD. Программа будет закрыта"), Icon::Warning);
    close();
  } else if (startWhenShown_) {
    bloadprClick();
  }
}

void Tkora2melv::bloadprClick() {
  if (session_.state() != TransferSession::State::Waiting) return;
  QString error;
  if (!session_.startReader(&error)) {
    message(QStringLiteral("Не удалось запустить программу чтения проекта: %1").arg(error), Icon::Critical);
    return;
  }
  Bloadpr->setEnabled(false);
}

void Tkora2melv::importStarted(int elementCount) {
  Label1->move(10, 16);
  Label1->setText(QStringLiteral("Подождите, идет импорт проекта..."));
  Label1->adjustSize();
  Label1->repaint();
  Bloadpr->hide();
  waitCursor_.emplace();
  ProgressBar1->setMaximum(elementCount);
  ProgressBar1->setValue(0);
}

void Tkora2melv::importFailed(const QString& why) {
  showWaiting();
  // The reader may still wait in its send: the box comes after the handler returns.
  QTimer::singleShot(0, this, [why] { message(QStringLiteral("Проект не импортирован.\n%1").arg(why), Icon::Critical); });
}

void Tkora2melv::handOver() {
  waitCursor_.reset();
  ProgressBar1->setMaximum(session_.elementCount());
  ProgressBar1->setValue(0);
  const auto result = session_.sendCadCommand();
  if (!result.ok()) message(QStringLiteral("%1. Программа будет закрыта").arg(why(result.status)), Icon::Critical);
  close();
}

void Tkora2melv::showWaiting() {
  waitCursor_.reset();
  Label1->clear();
  Label1->move(228, 18);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  Bloadpr->setEnabled(true);
  Bloadpr->show();
}

}  // namespace transfer
