// The icon theme of the programs' toolbars: the desktop's, or Breeze when the desktop names none.
#pragma once

namespace platform::ui {

// The set-up installs the Breeze icon theme; it serves when the desktop names no theme. Without
// a desktop Qt searches no system folder, so the standard data folders' "icons" are added.
void useDesktopIconTheme();

}  // namespace platform::ui
