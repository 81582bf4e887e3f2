// The automation stand-in: frames of requests and replies, and the running-object table with a
// server in this process's event loop and a caller on another thread.
#include "platform/automation/automation.h"
#include "platform/automation/server.h"
#include "platform/automation/wire.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace platform::automation;

TEST(AutomationWire, RequestsAndRepliesSurviveTheirFrames) {
  const QVariantList args{1, 2.5, QString("Ведомость"), QVariant(), QVariantList{toVariant({"doc/1/ent/1A"}), true}};
  QByteArray buffer = wire::encodeRequest({"doc/1", "SendCommand", args}) + wire::encodeReply({false, {}, kRejected, "busy"});
  const auto first = wire::takeFrame(buffer);
  ASSERT_TRUE(first);
  const wire::Request r = wire::decodeRequest(*first);
  EXPECT_EQ(r.object, "doc/1");
  EXPECT_EQ(r.member, "SendCommand");
  ASSERT_EQ(r.args.size(), 5);
  EXPECT_EQ(r.args[2].toString(), "Ведомость");
  EXPECT_FALSE(r.args[3].isValid());
  EXPECT_EQ(r.args[4].toList()[0].value<ObjectRef>().path, "doc/1/ent/1A");
  const wire::Reply reply = wire::decodeReply(*wire::takeFrame(buffer));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.code, kRejected);
  EXPECT_TRUE(buffer.isEmpty());
  QByteArray partial = wire::encodeRequest({"app", "Name", {}}).left(5);
  EXPECT_FALSE(wire::takeFrame(partial));
  QByteArray huge("\xff\xff\xff\xff", 4);
  EXPECT_THROW(wire::takeFrame(huge), Error);
}

namespace {

class Counter : public Dispatcher {
 public:
  QVariant invoke(const QString& object, const QString& member, const QVariantList& args) override {
    if (member == "Child") return toVariant({object + "/child"});
    if (member == "=Value") {
      value_ = args.value(0).toInt();
      return {};
    }
    if (member == "Value") return object == "app" ? value_ : -1;
    throw Error(kMemberNotFound, "unknown member " + member);
  }

 private:
  int value_ = 0;
};

}  // namespace

TEST(RunningObjectTable, CallsReachTheRegisteredServerAndErrorsComeBack) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv runtime("STEELSUITE_RUNTIME", dir.path().string());
  EXPECT_THROW(getActiveObject("Test.Application.1"), Error);
  Counter counter;
  Server server("Test.Application.1", counter);
  ASSERT_TRUE(server.registerObject()) << server.errorString().toStdString();
  Server second("Test.Application.1", counter);
  EXPECT_FALSE(second.registerObject());  // held by a live server

  QString failure;
  std::thread caller([&] {
    try {
      const Object app = getActiveObject("Test.Application.1");
      app.put("Value", 42);
      if (app.get("Value").toInt() != 42) failure = "value not kept";
      if (app.object("Child").get("Value").toInt() != -1) failure = "child not addressed";
      try {
        app.call("Nothing");
        failure = "no error for an unknown member";
      } catch (const Error& e) {
        if (e.code() != kMemberNotFound) failure = "wrong error code";
      }
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
  qApp->exec();
  caller.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

TEST(RunningObjectTable, ASocketLeftByAnEndedServerIsTakenOver) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv runtime("STEELSUITE_RUNTIME", dir.path().string());
  const QString path = runningObjectSocket("Test.Application.2");
  QFile stale(path);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));  // a leftover file, nobody listening
  stale.close();
  EXPECT_THROW(getActiveObject("Test.Application.2"), Error);
  Counter counter;
  Server server("Test.Application.2", counter);
  EXPECT_TRUE(server.registerObject()) << server.errorString().toStdString();
}
