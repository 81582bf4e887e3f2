// lumex: the transfer front end. Started by the CAD side as "lumex <target> <AutoCAD main window
// handle in hexadecimal>"; its button starts Frendel beside it, and when Frendel has written the
// exchange file, AutoCAD gets the command that reads it. STEELSUITE_LUMEX_PROJECT, when set,
// names the project and starts the import at once.
#include "platform/ui/qt_translations.h"
#include "transfer/lumex/kora2melv.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumex"));
  // The buttons of its Russian message boxes in Russian, where Qt's translation is installed.
  platform::ui::installQtTranslations(QStringLiteral("ru"));
  // Runs without a user (tests, scripted demos) name the project in STEELSUITE_LUMEX_PROJECT:
  // Frendel reads it instead of asking, and the import starts as soon as the dialog shows.
  const QString project = qEnvironmentVariable("STEELSUITE_LUMEX_PROJECT");
  transfer::ReaderCommand reader = transfer::defaultReaderCommand();
  if (!project.isEmpty()) reader.extraArguments << project;
  transfer::Tkora2melv form(transfer::parseLumexArguments(QApplication::arguments().mid(1)), reader);
  if (!project.isEmpty()) form.startWhenShown();
  form.show();
  return app.exec();
}
