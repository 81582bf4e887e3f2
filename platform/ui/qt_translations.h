// Qt's own texts (file dialogs, standard buttons, context menus of edits) in the language of a
// program whose own texts are not English.
#pragma once

#include <QString>

class QTranslator;

namespace platform::ui {

// Installs on the running application Qt's translation of its own texts into `language` ("ru")
// from `folder` (Qt's translations folder when empty). nullptr when the translation is missing
// or unreadable: Qt's texts then stay English and the program goes on. The translator belongs
// to the application.
QTranslator* installQtTranslations(const QString& language, const QString& folder = QString());

}  // namespace platform::ui
