// frendel: the analysis-model reader. Started by Lumex as "frendel <target>"; lets the user
// choose an analysis project, writes the exchange file into the host's support folder and
// reports to Lumex's window. A second argument names the project instead of the file dialog.
#include "platform/registry/registry.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/ui_services.h"
#include "transfer/frendel/front_end_window.h"
#include "transfer/kora/kora_api.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("frendel"));
  // The project's file dialog and the message boxes in Russian, where Qt's translation is installed.
  platform::ui::installQtTranslations(QStringLiteral("ru"));
  const QStringList args = QApplication::arguments().mid(1);

  const auto window = transfer::FrontEndWindow::find();
  if (!window) {
    qWarning("frendel: Lumex's window was not found; start Lumex and press its button");
    return 1;
  }
  transfer::FrontEndWindow frontEnd(window);
  transfer::kora::CKoraAPI kora;
  kora.Init();
  const auto outcome = transfer::runTransfer({args.value(0), args.value(1)}, kora,
                                             platform::registry::Registry::fromEnvironment(),
                                             platform::ui::current(), frontEnd);
  kora.Delete();
  return outcome == transfer::TransferOutcome::Done || outcome == transfer::TransferOutcome::Cancelled ? 0 : 1;
}
