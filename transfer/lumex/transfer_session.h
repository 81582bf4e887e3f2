// One import as Lumex runs it: its window endpoint, the reader process it started, the reader's
// messages turned into events, and the command handed to the AutoCAD window at the end.
#pragma once

#include "platform/winmsg/endpoint.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace transfer {

// How the reader is started: the program and the arguments after the target.
struct ReaderCommand {
  QString program;
  QStringList extraArguments;
};
// "frendel" beside this program.
ReaderCommand defaultReaderCommand();

class TransferSession : public QObject {
  Q_OBJECT
 public:
  enum class State {
    Waiting,        // no reader runs; messages are ignored
    ReaderRunning,  // the reader was started; the user is choosing the project
    Importing,      // start received; progress follows
    Done,           // done received; the command goes to the AutoCAD window
  };

  TransferSession(QString target, platform::winmsg::Hwnd cadWindow, ReaderCommand reader,
                  const QString& windowCaption, QObject* parent = nullptr);

  // The endpoint could not be registered: no reader would find this window.
  QString endpointError() const { return endpoint_.isValid() ? QString() : endpoint_.errorString(); }
  platform::winmsg::Hwnd windowHandle() const { return endpoint_.handle(); }
  State state() const { return state_; }
  int elementCount() const { return count_; }
  qint64 readerPid() const { return readerPid_; }

  // Starts the reader with the target, unless one runs already. From then on only that process
  // is heard. False with *error when it cannot be started.
  bool startReader(QString* error);

  // A WM_COPYDATA from the reader. Emits at most one signal and never blocks.
  void handleCopyData(quint32 code, const QByteArray& payload);

  // Sends the read command to the AutoCAD window and waits until AutoCAD has handled it.
  platform::winmsg::SendResult sendCadCommand();

 signals:
  void started(int elementCount);
  void progressed(int position);
  void stepped();
  void done();
  void failed(const QString& why);
  // The reader ended before it started the import (the user closed its file dialog).
  void readerEnded();

 private:
  void checkReader();
  void finish(State next);

  QString target_;
  platform::winmsg::Hwnd cadWindow_;
  ReaderCommand reader_;
  platform::winmsg::Endpoint endpoint_;
  QTimer readerWatch_;
  State state_ = State::Waiting;
  qint64 readerPid_ = 0;
  int count_ = 0;
};

}  // namespace transfer
