// Lumex's import session: starting and watching the reader, and reading its messages.
#include "transfer/lumex/transfer_session.h"

#include "platform/process/process.h"
#include "transfer/core/messages.h"

namespace transfer {

namespace {

// How often Lumex looks whether the reader still runs.
constexpr int kReaderWatchMs = 200;
// AutoCAD reads the exchange file while the command is sent; large projects take a while.
constexpr int kCadCommandTimeoutMs = 120000;

}  // namespace

ReaderCommand defaultReaderCommand() { return {platform::process::programFolder() + QStringLiteral("/frendel"), {}}; }

TransferSession::TransferSession(QString target, platform::winmsg::Hwnd cadWindow, ReaderCommand reader,
                                 const QString& windowCaption, QObject* parent)
    : QObject(parent),
      target_(std::move(target)),
      cadWindow_(cadWindow),
      reader_(std::move(reader)),
      endpoint_(QString::fromLatin1(kFrontEndClass), windowCaption) {
  endpoint_.onCopyData = [this](platform::winmsg::Hwnd, quint32 code, const QByteArray& payload) -> qint64 {
    handleCopyData(code, payload);
    return 0;
  };
  readerWatch_.setInterval(kReaderWatchMs);
  connect(&readerWatch_, &QTimer::timeout, this, &TransferSession::checkReader);
}

bool TransferSession::startReader(QString* error) {
  if (state_ != State::Waiting) return false;
  const auto pid = platform::process::startDetached(reader_.program, QStringList{target_} + reader_.extraArguments,
                                                    QString(), nullptr, error);
  if (!pid) return false;
  readerPid_ = *pid;
  endpoint_.setExpectedPeer(readerPid_);
  count_ = 0;
  state_ = State::ReaderRunning;
  readerWatch_.start();
  return true;
}

void TransferSession::handleCopyData(quint32 code, const QByteArray& payload) {
  if (state_ != State::ReaderRunning && state_ != State::Importing) return;
  switch (static_cast<ReaderMessage>(code)) {
    case ReaderMessage::Start:
      if (const auto count = decodeCount(payload)) {
        count_ = *count;
        state_ = State::Importing;
        emit started(count_);
      }
      return;
    case ReaderMessage::Progress:
      if (const auto index = decodeCount(payload)) emit progressed(*index);
      return;
    case ReaderMessage::Step: emit stepped(); return;
    case ReaderMessage::Done:
      // A reader that names no file wrote none: the file there is an earlier transfer's.
      if (decodeDone(payload).isEmpty()) {
        finish(State::Waiting);
        emit failed(QStringLiteral("Программа чтения проекта не записала обменный файл"));
      } else {
        finish(State::Done);
        emit done();
      }
      return;
    case ReaderMessage::Failed:
      finish(State::Waiting);
      emit failed(decodeFailure(payload));
      return;
  }
}

void TransferSession::checkReader() {
  if (platform::process::isProcessAlive(readerPid_)) return;
  const bool importing = state_ == State::Importing;
  finish(State::Waiting);
  if (importing) emit failed(QStringLiteral("Программа чтения проекта завершилась, не закончив импорт"));
  else emit readerEnded();
}

void TransferSession::finish(State next) {
  readerWatch_.stop();
  state_ = next;
}

platform::winmsg::SendResult TransferSession::sendCadCommand() {
  return platform::winmsg::sendCopyData(cadWindow_, endpoint_.handle(), kCadCommandCode, encodeCadCommand(),
                                        kCadCommandTimeoutMs);
}

}  // namespace transfer
