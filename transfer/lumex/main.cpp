// lumex: the transfer front end. Started by the CAD side as "lumex <target> <AutoCAD main window
// handle in hexadecimal>"; its button starts Frendel beside it, and when Frendel has written the
// exchange file, AutoCAD gets the command that reads it.
#include "transfer/lumex/kora2melv.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumex"));
  transfer::Tkora2melv form(transfer::parseLumexArguments(QApplication::arguments().mid(1)),
                            transfer::defaultReaderCommand());
  form.show();
  return app.exec();
}
