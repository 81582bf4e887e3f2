// Qt's own texts in the program's language.
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::ui {

QTranslator* installQtTranslations(const QString& language, const QString& folder) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  if (translator->load(QStringLiteral("qtbase_") + language, from) && QCoreApplication::installTranslator(translator))
    return translator;
  delete translator;
  return nullptr;
}

}  // namespace platform::ui
