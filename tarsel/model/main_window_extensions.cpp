// The registry of main-window extensions.
#include "tarsel/model/main_window_extensions.h"

#include <QWidget>

#include <vector>

namespace tarsel {
namespace {

std::vector<MainWindowExtension>& extensions() {
  static std::vector<MainWindowExtension> list;
  return list;
}

std::function<void(int)>& unhighlightHandler() {
  static std::function<void(int)> handler;
  return handler;
}

CatalogueWindowMaker& catalogueMaker() {
  static CatalogueWindowMaker maker;
  return maker;
}

}  // namespace

void setCatalogueWindowMaker(CatalogueWindowMaker maker) { catalogueMaker() = std::move(maker); }

std::unique_ptr<QWidget> makeCatalogueWindow(ProgramState& state) {
  return catalogueMaker() ? catalogueMaker()(state) : nullptr;
}

void UnhighlightAll(int keep) {
  if (unhighlightHandler()) unhighlightHandler()(keep);
}

void setUnhighlightAllHandler(std::function<void(int)> handler) { unhighlightHandler() = std::move(handler); }

void addMainWindowExtension(MainWindowExtension extension) { extensions().push_back(std::move(extension)); }

void applyMainWindowExtensions(TFall& window) {
  for (const MainWindowExtension& extension : extensions()) extension(window);
}

}  // namespace tarsel
