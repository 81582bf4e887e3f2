// Commands of the main window that live in libraries built on this one (the reports, the
// highlighting in AutoCAD): they register here before the window is created, and the window
// lets each of them install its handlers when it is built.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tarsel {

class TFall;
class ProgramState;

using MainWindowExtension = std::function<void(TFall&)>;

void addMainWindowExtension(MainWindowExtension extension);
// Runs every registered extension on the window, in the order they were added.
void applyMainWindowExtensions(TFall& window);

// UnhighlightAll(keep) of the main window: keep 0 switches the marking in AutoCAD off (the read,
// Model->List, the auto-marking and the refresh of the drawing lists call it); the highlighting
// installs the handler. Does nothing while none is installed.
void UnhighlightAll(int keep);
void setUnhighlightAllHandler(std::function<void(int)> handler);

// The profile catalogue window, positioned on its first class (the catalogue mode's only
// window); the edit library installs the maker. nullptr while none is installed.
using CatalogueWindowMaker = std::function<std::unique_ptr<QWidget>(ProgramState&)>;
void setCatalogueWindowMaker(CatalogueWindowMaker maker);
std::unique_ptr<QWidget> makeCatalogueWindow(ProgramState& state);

}  // namespace tarsel
