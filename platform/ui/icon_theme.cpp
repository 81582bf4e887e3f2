// Choosing the icon theme.
#include "platform/ui/icon_theme.h"

#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace platform::ui {

void useDesktopIconTheme() {
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir :
       QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths.append(dir);
  QIcon::setThemeSearchPaths(paths);
  const QString named = QIcon::themeName();
  if (named.isEmpty() || named == u"hicolor") QIcon::setThemeName(QStringLiteral("breeze"));
}

}  // namespace platform::ui
