// A window program for the window-message tests. Modes:
//   serve <class> <caption> [--expect-pid N]   prints "HWND <hex>", then one line per message:
//       "COPY <from> <code> <payload hex>" and "POST <msg> <wParam> <lParam>"; WM_CLOSE ends it.
//       Copy-data answers: code 66 -> -42, 98 -> sleeps 3 s first, 99 -> dies mid-call,
//       otherwise 7000 + payload size.
//   send <target> <from> <code> <text> [--as-nobody]   prints "RESULT <status> <value>".
#include "platform/winmsg/endpoint.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <unistd.h>

using namespace platform::winmsg;

namespace {

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

int serve(const QStringList& args) {
  Endpoint window(args.value(0), args.value(1));
  if (!window.isValid()) {
    say(QStringLiteral("ERROR ") + window.errorString());
    return 2;
  }
  if (const qsizetype i = args.indexOf(QStringLiteral("--expect-pid")); i >= 0)
    window.setExpectedPeer(args.value(i + 1).toLongLong());
  window.onCopyData = [](Hwnd from, quint32 code, const QByteArray& payload) -> qint64 {
    say(QStringLiteral("COPY %1 %2 %3").arg(toHex(from)).arg(code).arg(QString::fromLatin1(payload.toHex())));
    if (code == 99) ::_exit(3);
    if (code == 98) QThread::sleep(3);
    return code == 66 ? -42 : 7000 + payload.size();
  };
  window.onMessage = [](quint32 msg, quint64 wParam, qint64 lParam) {
    say(QStringLiteral("POST %1 %2 %3").arg(msg).arg(wParam).arg(lParam));
    if (msg == 0x10) QCoreApplication::quit();
  };
  QObject::connect(&window, &Endpoint::refused, [](const QString& why) { say(QStringLiteral("REFUSED ") + why); });
  say(QStringLiteral("HWND ") + toHex(window.handle()));
  return QCoreApplication::exec();
}

int send(const QStringList& args) {
  if (args.contains(QStringLiteral("--as-nobody")) && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
    say(QStringLiteral("ERROR cannot become nobody"));
    return 2;
  }
  const SendResult r = sendCopyData(parseHex(args.value(0)).value_or(0), parseHex(args.value(1)).value_or(0),
                                    args.value(2).toUInt(), args.value(3).toUtf8(), 10000);
  say(QStringLiteral("RESULT %1 %2").arg(QLatin1String(statusText(r.status))).arg(r.result));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString mode = args.isEmpty() ? QString() : args.takeFirst();
  if (mode == QLatin1String("serve")) return serve(args);
  if (mode == QLatin1String("send")) return send(args);
  say(QStringLiteral("ERROR unknown mode"));
  return 2;
}
