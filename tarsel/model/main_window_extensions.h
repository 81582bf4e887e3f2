// Commands of the main window that live in libraries built on this one (the reports, the
// highlighting in AutoCAD): they register here before the window is created, and the window
// lets each of them install its handlers when it is built.
#pragma once

#include <functional>

namespace tarsel {

class TFall;

using MainWindowExtension = std::function<void(TFall&)>;

void addMainWindowExtension(MainWindowExtension extension);
// Runs every registered extension on the window, in the order they were added.
void applyMainWindowExtensions(TFall& window);

// UnhighlightAll(keep) of the main window: keep 0 switches the marking in AutoCAD off (the read,
// Model->List, the auto-marking and the refresh of the drawing lists call it); the highlighting
// installs the handler. Does nothing while none is installed.
void UnhighlightAll(int keep);
void setUnhighlightAllHandler(std::function<void(int)> handler);

}  // namespace tarsel
