// MyAcadDraw: binding to the drawing, the start (font, text style, layer, group, column grid),
// the geometry of the current position, and the end with the user's placement.
#include "tarsel/reports/acad_draw.h"

#include "common/hostpath.h"
#include "tarsel/model/messages.h"
#include "tarsel/reports/autocad_wait.h"

#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace tarsel::reports {

using platform::cad::Point;
namespace hostpath = common::hostpath;

namespace {

constexpr const char* kMoveGroup = "IVLK_MOVE";
constexpr const char* kEraseSet = "ivlk_tmp";

int roundToInt(double v) { return int(std::lround(v)); }

bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo(hostpath::resolveCaseInsensitive(path)).isFile(); }

bool hasFolder(const QString& file) { return file.contains(QLatin1Char('\\')) || file.contains(QLatin1Char('/')); }

}  // namespace

SheetFrame sheetFrameOfMedia(const QString& m) {
  auto has = [&](const char* s) { return m.contains(QLatin1String(s)); };
  if ((has("210.00") && has("297.00")) || has("A4")) return {292, 205};
  if ((has("297.00") && has("420.00")) || has("A3")) return {292, 415};
  if (has("420.00") && has("594.00")) return {415, 589};
  if (has("594.00") && has("841.00")) return {589, 836};
  if (has("841.00") && has("1189.00")) return {836, 1184};
  return {300, 600};
}

QString textStyleNameOfFont(const QString& fontFile) {
  return QStringLiteral("VOREKTS_") + hostpath::fileName(fontFile).replace(QLatin1Char('.'), QLatin1Char('_'));
}

MyAcadDraw::MyAcadDraw(DrawEnvironment environment) : env_(std::move(environment)) {
  if (!env_.showInfo) env_.showInfo = [](const QString& t) { ShowInfo(t); };
  if (!env_.showText) env_.showText = [](const QString& t) { ShowText(t); };
}

MyAcadDraw::~MyAcadDraw() {
  if (phase_ == Phase::Started) eraseDrawn();
  if (phase_ == Phase::Started || phase_ == Phase::Placing) restoreDocument();
}

void MyAcadDraw::AttachDocument(const AcadApplication& application, const QString& drawingName) {
  app_ = application;
  if (!drawingName.isEmpty() && application.activeDocument().name() != drawingName)
    application.setActiveDocument(application.documents().item(drawingName));
  doc_ = application.activeDocument();
  doc_.setActiveSpace(0);
  container_ = doc_.paperSpace();
  mediaName_ = doc_.canonicalMediaName();
  const SheetFrame frame = sheetFrameOfMedia(mediaName_);
  frameTop_ = frame.top;
  frameRight_ = frame.right;
  phase_ = Phase::Attached;
}

int MyAcadDraw::Start(const QString& documentCode, const std::vector<double>& widths, int lastColumn,
                      Tspecparams& params) {
  if (phase_ != Phase::Attached && phase_ != Phase::Started) throw std::logic_error("MyAcadDraw: Start needs an attached drawing");
  const bool again = phase_ == Phase::Started;
  rowStep_ = params.rowStep;
  binRoot_ = env_.hostBinRoot;
  while (binRoot_.endsWith(QLatin1Char('\\')) || binRoot_.endsWith(QLatin1Char('/'))) binRoot_.chop(1);
  blocksFolder_ = hostpath::join(binRoot_, env_.binSubFolder + QStringLiteral("Blocks\\"));
  thickWidth_ = params.thickLineWidth;
  headerHeight_ = params.headerHeight;
  contentHeight_ = params.contentHeight;
  height_ = contentHeight_;

  const std::optional<QString> font = findFont(params);
  if (!font) {
    env_.showInfo(QStringLiteral("Шрифт не найден"));
    return 1;
  }
  styleFont_ = *font;
  styleName_ = textStyleNameOfFont(styleFont_);

  // From here on the drawing changes: remember what the user had, so a failure can put it back.
  if (!again) {
    userLayer_ = doc_.activeLayer();
    userStyle_ = doc_.activeTextStyle();
  }
  phase_ = Phase::Started;
  prepareTextStyle();
  code_ = documentCode.left(10);
  const cadapi::Named restore = layerToRestore_;
  prepareLayer(QStringLiteral("ZS_") + code_);
  if (again) {
    layerToRestore_ = restore;  // not the document layer the first start made active
    drawn_.clear();             // erased with the layer
    ungrouped_.clear();
  }
  if (cadapi::Group old = doc_.groups().find(kMoveGroup); !old.isNull()) old.remove();
  moveGroup_ = doc_.groups().add(kMoveGroup);
  buildColumns(widths, lastColumn, frameTop_, frameRight_);
  return 0;
}

// The font file: the setting's file (a bare name lies in the host's Shared\Support folder);
// when it is missing, "txt.shx" there or the Windows folder's Arial; when none exists the user
// sets another font in the settings dialog. The style takes the file that was found.
std::optional<QString> MyAcadDraw::findFont(Tspecparams& params) {
  const auto inSupport = [&](const QString& name) {
    return hostpath::join(binRoot_, QStringLiteral("Shared\\Support\\") + name);
  };
  const auto candidateOf = [&](const QString& f) { return hasFolder(f) ? f : inSupport(f); };
  QString candidate = candidateOf(params.fontFile);
  if (!params.fontFile.isEmpty() && fileExists(candidate)) return hostpath::resolveCaseInsensitive(candidate);
  candidate = inSupport(QStringLiteral("txt.shx"));
  if (fileExists(candidate)) return hostpath::resolveCaseInsensitive(candidate);
  candidate = hostpath::join(env_.windowsFolder, QStringLiteral("fonts\\Arial.ttf"));
  if (fileExists(candidate)) return hostpath::resolveCaseInsensitive(candidate);

  env_.showInfo(QStringLiteral("Шрифт ") + candidate + QStringLiteral(" не найден. Задайте шрифт через конфигурацию"));
  if (!env_.runSettingsDialog) return std::nullopt;
  params.fontFile = env_.runSettingsDialog();
  candidate = candidateOf(params.fontFile);
  if (!params.fontFile.isEmpty() && fileExists(candidate)) return hostpath::resolveCaseInsensitive(candidate);
  return std::nullopt;
}

void MyAcadDraw::prepareTextStyle() {
  cadapi::TextStyle style = doc_.textStyles().find(styleName_);
  if (style.isNull()) {
    style = doc_.textStyles().add(styleName_);
    style.setFontFile(styleFont_);
    style.setHeight(contentHeight_);
  }
  doc_.setActiveTextStyle(style);
}

// The document's layer: the earlier table of the same code is erased from the paper space of
// every layout, and the layer becomes the active one.
void MyAcadDraw::prepareLayer(const QString& name) {
  layerToRestore_ = doc_.activeLayer();
  if (cadapi::Named standard = doc_.layers().find(QStringLiteral("Standard")); !standard.isNull())
    layerToRestore_ = standard;
  layer_ = doc_.layers().find(name);
  if (!layer_.isNull()) {
    const auto sets = doc_.selectionSets();
    if (cadapi::SelectionSet old = sets.find(kEraseSet); !old.isNull()) old.remove();
    cadapi::SelectionSet set = sets.add(kEraseSet);
    try {
      set.selectAll({QVariant::fromValue<qint16>(67), QVariant::fromValue<qint16>(8)}, {1, name});
      set.erase();
    } catch (...) {
      set.remove();
      throw;
    }
    set.remove();
  } else {
    layer_ = doc_.layers().add(name);
  }
  if (layerToRestore_.name().compare(name, Qt::CaseInsensitive) != 0) doc_.setActiveLayer(layer_);
}

int MyAcadDraw::buildColumns(const std::vector<double>& widths, int lastColumn, double top, double right) {
  if (lastColumn < 0 || lastColumn >= kMaxColumns)
    throw std::invalid_argument("MyAcadDraw: a table has at most 30 columns (last column " +
                                std::to_string(lastColumn) + ")");
  if (int(widths.size()) <= lastColumn) throw std::invalid_argument("MyAcadDraw: a width is missing for a column");
  lastColumn_ = lastColumn;
  columnX_[lastColumn + 1] = right;
  for (int i = lastColumn; i >= 0; --i) {
    widths_[i] = widths[i];
    columnX_[i] = columnX_[i + 1] - widths_[i];
  }
  tableLeft_ = roundToInt(columnX_[0]);
  x_ = tableLeft_;
  y_ = top;
  return lastColumn;
}

int MyAcadDraw::SetColumns(const std::vector<int>& widths, int lastColumn, double top, double right) {
  return buildColumns(std::vector<double>(widths.begin(), widths.end()), lastColumn, top, right);
}

int MyAcadDraw::SetColumnsReal(const std::vector<double>& widths, int lastColumn, double top, double right) {
  return buildColumns(widths, lastColumn, top, right);
}

double MyAcadDraw::columnLeft(int column) const {
  if (column < 0 || column > kMaxColumns) throw std::out_of_range("MyAcadDraw: column " + std::to_string(column));
  return columnX_[column];
}

double MyAcadDraw::GoColumn(int column) { return x_ = columnLeft(column); }

double MyAcadDraw::ColumnX(int columnOrCode, double dx) {
  if (columnOrCode >= 0) return x_ = columnLeft(columnOrCode) + dx;
  switch (columnOrCode) {
    case -1: return x_ = dx;
    case -2: return x_;
    case -3: return frameRight_;
    case -4: return tableLeft_;
    default: throw std::out_of_range("MyAcadDraw: ColumnX code " + std::to_string(columnOrCode));
  }
}

double MyAcadDraw::MoveX(double dx) { return x_ += dx; }

double MyAcadDraw::RowY(int code, double y) {
  if (code == -4) return frameTop_;
  if (code == -2) return y_;
  return y_ = y;
}

double MyAcadDraw::NextRow(int flag, double dy) { return y_ = flag != 0 ? y_ - rowStep_ : y_ + dy; }

double MyAcadDraw::SetLineWidth(double width) { return std::exchange(thickWidth_, width); }

void MyAcadDraw::SetFrame(double top, double right) {
  frameTop_ = roundToInt(top);
  frameRight_ = roundToInt(right);
}

void MyAcadDraw::SelectTextHeight(int mode, double height) {
  if (mode == 0) height_ = height;
  else if (mode == 1) height_ = headerHeight_;
  else if (mode == 2) height_ = contentHeight_;
}

void MyAcadDraw::requireStarted() const {
  if (phase_ != Phase::Started) throw std::logic_error("MyAcadDraw: the table is not started");
}

// Entities join the move group in batches: through AutoCAD each call is a round trip. The
// group is whole before anything moves it or lets it go.
cadapi::Entity MyAcadDraw::keep(const cadapi::Entity& entity) {
  constexpr size_t kGroupBatch = 256;
  drawn_.push_back(entity);
  ungrouped_.push_back(entity);
  if (ungrouped_.size() >= kGroupBatch) flushGroup();
  return entity;
}

void MyAcadDraw::flushGroup() {
  if (!ungrouped_.empty() && !moveGroup_.isNull()) moveGroup_.appendItems(ungrouped_);
  ungrouped_.clear();
}

void MyAcadDraw::Finish(int corner) {
  requireStarted();
  flushGroup();
  doc_.updateActiveViewport();
  tableBottom_ = roundToInt(y_);
  phase_ = Phase::Placing;  // the table is whole: from here on a failure keeps it
  if (env_.minimizeProgram) env_.minimizeProgram();
  app_->zoomAll();
  const bool left = corner == 1 || corner == 4, top = corner == 1 || corner == 2;
  const QString base = QStringLiteral("%1,%2").arg(left ? tableLeft_ : frameRight_).arg(top ? frameTop_ : tableBottom_);
  SendCommandToActiveDrawing(*app_, QStringLiteral("_move _G IVLK_MOVE  ") + base);
  waitUntilQuiescent();
  restoreDocument();
  phase_ = Phase::Ended;
  app_.reset();
}

void MyAcadDraw::Close() {
  requireStarted();
  flushGroup();
  phase_ = Phase::Placing;
  doc_.updateActiveViewport();
  app_->zoomAll();
  restoreDocument();
  phase_ = Phase::Ended;
  app_.reset();
}

bool MyAcadDraw::PlaceWithSpecPlace(int mode, int width, int height) {
  requireStarted();
  if (mode != 1) throw std::invalid_argument("MyAcadDraw: only placing mode 1 is known");
  SendCommandToActiveDrawing(*app_, QStringLiteral("_rectang %1,%2 %3,%4")
                                        .arg(tableLeft_)
                                        .arg(frameTop_)
                                        .arg(tableLeft_ + width)
                                        .arg(frameTop_ - height));
  doc_.updateActiveViewport();
  if (env_.minimizeProgram) env_.minimizeProgram();
  app_->zoomAll();
  SendCommandToActiveDrawing(*app_, QStringLiteral("_SpecPlace"));
  const bool placed = waitUntilQuiescent();
  ungrouped_.clear();  // the group goes
  if (!moveGroup_.isNull()) moveGroup_.remove();
  moveGroup_ = {};
  return placed;
}

void MyAcadDraw::UpdateActiveViewport() { doc_.updateActiveViewport(); }

bool MyAcadDraw::waitUntilQuiescent() const { return waitForAutoCadIdle(*app_, env_.placementPoll, env_.waitCancelled); }

// The group goes, the layer to restore becomes active again; after a failure the user's own
// layer and text style come back too.
void MyAcadDraw::restoreDocument() noexcept {
  const bool failed = phase_ == Phase::Started;
  const auto attempt = [](auto&& step) {
    try {
      step();
    } catch (...) {
      // Putting back is best effort: the drawing may be gone with AutoCAD.
    }
  };
  attempt([&] {
    if (!moveGroup_.isNull()) moveGroup_.remove();
  });
  attempt([&] {
    if (cadapi::SelectionSet set = doc_.selectionSets().find(kEraseSet); !set.isNull()) set.remove();
  });
  attempt([&] {
    const cadapi::Named& layer = failed ? userLayer_ : layerToRestore_;
    if (!layer.isNull()) doc_.setActiveLayer(layer);
  });
  if (failed)
    attempt([&] {
      if (!userStyle_.isNull()) doc_.setActiveTextStyle(userStyle_);
    });
  moveGroup_ = {};
}

void MyAcadDraw::eraseDrawn() noexcept {
  for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
    try {
      it->erase();
    } catch (...) {
      // Already gone.
    }
  }
  drawn_.clear();
  ungrouped_.clear();
}

}  // namespace tarsel::reports
