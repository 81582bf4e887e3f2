// Writing the main window's layout settings and making a refused write known.
#include "zelmo/shell/layout_store.h"

#include "platform/settings/settings.h"
#include "platform/ui/guarded.h"
#include "zelmo/language/setup_settings.h"

#include <exception>

namespace zelmo::shell {

bool storeLayout(platform::settings::SettingsStore& store, const QList<LayoutSetting>& settings,
                 UnstoredNotice notice) noexcept {
  QString why;
  try {
    for (const LayoutSetting& s : settings) store.saveSetting(language::kSettingsApp, s.section, s.key, s.value);
    return true;
  } catch (const std::exception& e) {
    why = QString::fromUtf8(e.what());
  } catch (...) {
  }
  if (notice == UnstoredNotice::Box)
    platform::ui::reportError(why);
  else
    qWarning("Zelmo: the window layout was not stored: %s", qPrintable(why));
  return false;
}

}  // namespace zelmo::shell
