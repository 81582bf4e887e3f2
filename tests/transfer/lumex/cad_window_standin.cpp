// A stand-in of AutoCAD's main window for the transfer tests, in its own process:
//   cad_window_standin [--expect-pid N]
// registers the window, prints "HWND <hex>", then per WM_COPYDATA "COMMAND <code> <size> "<text>""
// and, for the read command, what the host's "kora11" reads of the exchange file of target 10:
// "RODS <count>" or "ERROR <why>"; "REFUSED <why>" for a sender it does not accept. Ends when
// its standard input closes.
#include "platform/registry/registry.h"
#include "platform/winmsg/endpoint.h"
#include "transfer/core/exchange_file.h"
#include "transfer/core/exchange_location.h"
#include "transfer/core/messages.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using namespace platform::winmsg;

namespace {

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// What the host's read command does with the exchange file, as far as the test can see it.
QString readExchangeFile() {
  QString error;
  const auto path = transfer::exchangeFilePath(platform::registry::Registry::fromEnvironment(), 10, &error);
  if (!path) return QStringLiteral("ERROR ") + error;
  const auto lines = transfer::readExchangeFile(*path, &error);
  return lines ? QStringLiteral("RODS %1").arg(lines->size()) : QStringLiteral("ERROR ") + error;
}

int serve(const QStringList& args) {
  Endpoint window(QStringLiteral("AfxMDIFrame70"), QStringLiteral("AutoCAD 2006"));
  if (!window.isValid()) {
    say(QStringLiteral("ERROR ") + window.errorString());
    return 2;
  }
  if (const qsizetype i = args.indexOf(QStringLiteral("--expect-pid")); i >= 0)
    window.setExpectedPeer(args.value(i + 1).toLongLong());
  window.onCopyData = [](Hwnd, quint32 code, const QByteArray& payload) -> qint64 {
    const QString text = transfer::decodeCadCommand(payload).value_or(QString());
    say(QStringLiteral("COMMAND %1 %2 \"%3\"").arg(code).arg(payload.size()).arg(text));
    if (code == transfer::kCadCommandCode && text == QString::fromUtf16(transfer::kCadCommandText))
      say(readExchangeFile());
    return 1;
  };
  QObject::connect(&window, &Endpoint::refused, [](const QString& why) { say(QStringLiteral("REFUSED ") + why); });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&input] {
    char c;
    if (::read(STDIN_FILENO, &c, 1) <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
    }
  });
  say(QStringLiteral("HWND ") + toHex(window.handle()));
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return serve(app.arguments().mid(1));
}
