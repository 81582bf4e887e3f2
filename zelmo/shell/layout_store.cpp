// Writing the main window's layout settings.
#include "zelmo/shell/layout_store.h"

#include "platform/settings/settings.h"
#include "platform/ui/guarded.h"
#include "zelmo/language/setup_settings.h"

namespace zelmo::shell {

// Nothing is rolled back here: settings written before a failing one stay stored.
void writeLayout(platform::settings::SettingsStore& store, const QList<LayoutSetting>& settings) {
  for (const LayoutSetting& s : settings) store.saveSetting(language::kSettingsApp, s.section, s.key, s.value);
}

// Being noexcept, this relies on guarded to deal with the error; an exception leaving it would end
// the program.
void storeLayout(platform::settings::SettingsStore& store, const QList<LayoutSetting>& settings) noexcept {
  platform::ui::guarded([&] { writeLayout(store, settings); });
}

}  // namespace zelmo::shell
