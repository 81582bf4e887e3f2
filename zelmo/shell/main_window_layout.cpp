// The main window's panes laid out from the stored shares, and their shares stored again when
// the user drags a splitter.
#include "zelmo/shell/main_window.h"

#include "zelmo/language/setup_settings.h"
#include "zelmo/language/twips.h"
#include "zelmo/shell/band_strip.h"
#include "zelmo/shell/layout_settings.h"
#include "zelmo/shell/layout_store.h"
#include "zelmo/shell/panes.h"

#include <QMdiArea>
#include <QMouseEvent>
#include <QSplitter>

namespace zelmo::shell {
namespace {
using language::kTwipsPerPixel;

// The bands as the last run left them, when what is stored names each toolbar once. A first
// run has stored nothing and keeps the bands' own rows.
std::optional<QList<BandPlace>> storedBands(platform::settings::SettingsStore& settings) {
  const QString app = language::kSettingsApp;
  if (settings.getSetting(app, QStringLiteral("ToolBars\\Child"), QStringLiteral("Tool1")).isEmpty()) return std::nullopt;
  return storedBandArrangement([&](const QString& section, const QString& key, const QString& fallback) {
    return settings.getSetting(app, section, key, fallback);
  });
}
}  // namespace

bool MainWindow::placeStoredToolbarBands() {
  const std::optional<QList<BandPlace>> stored = storedBands(context_.settings);
  if (!stored) return false;
  for (const BandPlace& band : *stored) bands_->addBand(toolbars_.value(band.toolbarTag), band.newRow);
  for (int n = 1; n <= stored->size(); ++n) bands_->setBandVisible(n, (*stored)[n - 1].visible);
  return true;
}

void MainWindow::restoreBandWidths() {
  const std::optional<QList<BandPlace>> stored = storedBands(context_.settings);
  if (!stored) return;
  for (int n = 1; n <= stored->size(); ++n) bands_->setBandWidth(n, (*stored)[n - 1].widthTwips);
}

namespace {
// A ratio of section "Posicion", in either decimal notation.
double storedShare(platform::settings::SettingsStore& settings, const char* key, const char* fallback) {
  return parseDecimalText(settings.getSetting(language::kSettingsApp, QStringLiteral("Posicion"), QString::fromLatin1(key),
                                              QString::fromLatin1(fallback)));
}
}  // namespace

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  for (QWidget* side : {static_cast<QWidget*>(treePane_), static_cast<QWidget*>(debugPane_)})
    side->setMaximumWidth(std::max(side->minimumWidth(), width() / 2));
}

void MainWindow::restorePaneLayout() {
  const auto share = [this](const char* key, const char* fallback) { return storedShare(context_.settings, key, fallback); };
  const int windowTwips = width() * kTwipsPerPixel;
  const int tree = paneWidthTwips(share("TreeScaleMDIw", "0.25"), windowTwips) / kTwipsPerPixel;
  const int debug = paneWidthTwips(share("DebugScaleMDIw", "0.25"), windowTwips) / kTwipsPerPixel;
  bodySplitter_->setSizes({tree, std::max(1, width() - tree - debug), debug});

  // The shares are stored when the user lets go of a splitter, not at every move of the drag.
  // The splitters follow the drag as it goes, so their sizes are final when this window sees
  // the release (a style may have a handle move its splitter only in its own release handler,
  // after the filter).
  for (QSplitter* splitter : {bodySplitter_, centreSplitter_, stackPane_->listSplitter()}) {
    splitter->setOpaqueResize(true);
    for (int i = 1; i < splitter->count(); ++i) splitter->handle(i)->installEventFilter(this);
  }
}

void MainWindow::restoreStacksLayout() {
  const auto share = [this](const char* key, const char* fallback) { return storedShare(context_.settings, key, fallback); };
  // The height the pane and the client area above it have together, as the stored share means.
  const int available = centreSplitter_->height() - centreSplitter_->handleWidth();
  const double h = std::clamp(share("StacksScaleMDIh", "0.25"), 0.2, 0.8);
  const int stacks = stacksPaneHeightTwips(h, available * kTwipsPerPixel) / kTwipsPerPixel;
  centreSplitter_->setSizes({std::max(1, available - stacks), stacks});
  const std::array<double, 3> lists =
      normaliseShares(share("StackResultScaleMDIw", "0.6"), share("StackCFScaleMDIw", "0.29"), share("StackScaleMDIw", "0.11"));
  stackPane_->setListShares({lists[0], lists[1], lists[2]});
  stackPane_->setColumnShares(
      {share("StackResultScale", "1.0"), share("StackCFScale", "1.0"), share("StackScale", "1.0")});
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto* handle = qobject_cast<QSplitterHandle*>(watched);
  if (handle && event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (handle->splitter() == bodySplitter_) storePaneShares();
    if (handle->splitter() == centreSplitter_ && stackPane_->isVisible())
      storeLayout(context_.settings, stackRatios());
    if (handle->splitter() == stackPane_->listSplitter()) {
      stackPane_->snapSplitter(handle);
      storeLayout(context_.settings, stackListShares());
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::storePaneShares() {
  const QList<int> sizes = bodySplitter_->sizes();
  const double total = std::max(1, width());
  // A hidden pane has no width: its stored share stays for when it is shown again.
  QList<LayoutSetting> shares;
  if (sizes[0] > 0) shares.append({QStringLiteral("Posicion"), QStringLiteral("TreeScaleMDIw"), QString::number(sizes[0] / total)});
  if (sizes[2] > 0) shares.append({QStringLiteral("Posicion"), QStringLiteral("DebugScaleMDIw"), QString::number(sizes[2] / total)});
  storeLayout(context_.settings, shares);
}

namespace {
LayoutSetting positionRatio(const char* key, double value) {
  return {QStringLiteral("Posicion"), QString::fromLatin1(key), QString::number(value)};
}
}  // namespace

QList<LayoutSetting> MainWindow::stackListShares() const {
  const QList<double> shares = stackPane_->listShares();
  return {positionRatio("StackResultScaleMDIw", shares[0]), positionRatio("StackcfScaleMDIw", shares[1]),
          positionRatio("StackScaleMDIw", shares[2])};
}

QList<LayoutSetting> MainWindow::stackRatios() const {
  // The client area is the MDI area alone; the stacks pane lies below it.
  const double inner = mdi_->height() + stackPane_->height();
  const QList<double> columns = stackPane_->columnShares();
  return stackListShares() << positionRatio("StacksScaleMDIh", inner > 0 ? stackPane_->height() / inner : 0.25)
                           << positionRatio("StackResultScale", columns[0]) << positionRatio("StackCFScale", columns[1])
                           << positionRatio("StackScale", columns[2]);
}

}  // namespace zelmo::shell
