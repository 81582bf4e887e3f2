// The dialog-page designer window: building it, the surface of the shown page, selecting,
// dragging, the property boxes, inserting and deleting, pages, pickers and closing.
#include "zelmo/design_window/design_window.h"

#include "platform/settings/settings.h"
#include "platform/ui/ui_services.h"
#include "zelmo/designer/item_sources.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <cmath>

namespace zelmo::design_window {
using namespace Qt::StringLiterals;
using designer::DialogItem;
using designer::DragMode;
using designer::DragPart;
using designer::ItemControls;
using designer::TwipRect;

namespace {

constexpr double kTwipsPerPixel = 15;  // Qt's device-independent pixel at 96 dots an inch
constexpr int kDesignAreaWidth = 8760;
constexpr int kTabWidth = 922;
constexpr int kTabHeight = 300;
const QString kApp = u"Zelmo"_s;
const QStringList kPaletteKeys = {u"ED"_s, u"EI"_s, u"ESQ"_s, u"ES"_s, u"CH"_s, u"RA"_s, u"CO"_s, u"LI"_s, u"IM"_s};
const char* const kPaletteSigns[] = {"D", "I", "SQL", "S", "\u2611", "\u25c9", "\u25bc", "\u2261", "\u25a3"};
const char* const kBoxNames[] = {"txtX", "txtY", "txtLLabel", "txtLEdit"};

int px(int twips) { return int(std::lround(twips / kTwipsPerPixel)); }
QRect pxRect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }
QPoint twipsOf(QPointF pixels) {
  return {int(std::lround(pixels.x() * kTwipsPerPixel)), int(std::lround(pixels.y() * kTwipsPerPixel))};
}

QIcon paletteIcon(const QString& sign) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2e, 0x6d, 0xa4));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(sign.size() > 2 ? 8 : 13);
  p.setFont(font);
  p.drawText(pixmap.rect(), Qt::AlignCenter, sign);
  return QIcon(pixmap);
}

QLabel* tabLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFrameShape(QFrame::Box);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  return label;
}

void setColours(QWidget* w, bool highlighted) {
  QPalette pal = w->palette();
  const QPalette& app = QApplication::palette();
  pal.setColor(QPalette::Window, app.color(highlighted ? QPalette::Highlight : QPalette::Base));
  pal.setColor(QPalette::WindowText, app.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
  w->setPalette(pal);
}

}  // namespace

DesignWindow::DesignWindow(DialogPage& page, DesignerServices services, QWidget* parent)
    : QDialog(parent), page_(page), services_(std::move(services)) {
  setObjectName(u"frmDesign"_s);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont small = font();  // the layout is measured for a dialog font of 8 points
  small.setPixelSize(11);
  setFont(small);
  page_.pages.pageCount = std::clamp<int>(int(page_.pages.tokens.size()) - 1, 0, designer::kMaxPageCount);
  designer::applyPageCount(page_, page_.pages.pageCount);
  page_.values.resize(std::max(page_.values.size(), page_.items.size()));
  lookUpCaptions();
  buildWindow();
  buildTabs();
  applyLayout();
  showPage(page_.pages.pageCount >= 1 ? 1 : 0);
  connect(qApp, &QApplication::focusChanged, this, &DesignWindow::onFocusChanged);
  if (const QScreen* screen = QGuiApplication::primaryScreen())  // centred at every opening
    move(screen->availableGeometry().center() - rect().center());
}

// QDialog's destructor hides the window, which moves the focus: by then this part of the
// window is gone and must not be told.
DesignWindow::~DesignWindow() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

void DesignWindow::lookUpCaptions() {
  const auto text = [this](const QString& token) {
    const std::optional<int> n = designer::tokenNumber(token);
    return n && services_.promptCaption ? services_.promptCaption(*n) : QString();
  };
  for (qsizetype p = 0; p < page_.pages.tokens.size(); ++p) page_.pages.captions[p] = text(page_.pages.tokens[p]);
  for (DialogItem& item : page_.items) item.caption = item.tokens.isEmpty() ? QString() : text(item.tokens.front());
}

void DesignWindow::buildWindow() {
  const auto cap = [this](int n, const char* fallback) {
    const QString t = services_.caption ? services_.caption(n) : QString();
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
  };
  setWindowTitle(cap(149, "Designer"));
  tools_ = new QGroupBox(u"Tools"_s, this);
  tools_->setAttribute(Qt::WA_NoMousePropagation);
  buildPalette(tools_);
  deleteButton_ = new QPushButton(cap(186, "Delete"), tools_);
  deleteButton_->setObjectName(u"btnDelete"_s);
  deleteButton_->setToolTip(u"Deleting of Active Item"_s);
  connect(deleteButton_, &QPushButton::clicked, this, &DesignWindow::deleteSelected);
  pageCountLabel_ = new QLabel(cap(187, "No. Of Page 2+"), this);
  pageCountLabel_->setToolTip(u"Amount of Page"_s);
  pageCountBox_ = new QLineEdit(this);
  pageCountBox_->setObjectName(u"txtCPage"_s);
  connect(pageCountBox_, &QLineEdit::returnPressed, this, &DesignWindow::confirmPageCount);

  designArea_ = new QFrame(this);
  designArea_->setObjectName(u"picMain"_s);
  designArea_->setFrameShape(QFrame::StyledPanel);
  designArea_->setAttribute(Qt::WA_NoMousePropagation);
  title_ = tabLabel(designArea_, u"txtHeadLine"_s);
  title_->installEventFilter(this);
  const std::pair<int, const char*> fixed[] = {{203, "Properties"}, {204, "Update"}};
  for (const auto& [number, text] : fixed) {
    QLabel* tab = tabLabel(designArea_, number == 203 ? u"txtProp"_s : u"txtUpDate"_s);
    tab->setText(cap(number, text));
    tab->installEventFilter(this);
    fixedTabs_.append(tab);
  }
  surface_ = new QWidget(designArea_);
  surface_->setObjectName(u"picPage"_s);
  surface_->setAutoFillBackground(true);
  surface_->setAttribute(Qt::WA_NoMousePropagation);
  setColours(surface_, false);

  labelFrame_ = new QGroupBox(cap(188, "Display Labels"), this);
  labelFrame_->setAttribute(Qt::WA_NoMousePropagation);
  const std::pair<int, const char*> labelOptions[] = {{189, "Captions"}, {190, "No. Captions"}, {191, "Order"}};
  const char* labelTips[] = {"Displayed Text of Captions", "Displayed Number of Captions", "Displayed Order of Items"};
  for (int i = 0; i < 3; ++i) {
    labelOptions_[i] = new QRadioButton(cap(labelOptions[i].first, labelOptions[i].second), labelFrame_);
    labelOptions_[i]->setObjectName(u"optDisplayL%1"_s.arg(i));
    labelOptions_[i]->setToolTip(QString::fromUtf8(labelTips[i]));
    labelOptions_[i]->setGeometry(px(120), px(250 + 300 * i), px(1600), px(285));
    connect(labelOptions_[i], &QRadioButton::clicked, this, [this, i] {
      labelMode_ = LabelMode(i);
      placeParts();
      refreshTitleAndTabs();
    });
  }
  labelOptions_[0]->setChecked(true);
  valueFrame_ = new QGroupBox(cap(192, "Display Values"), this);
  valueFrame_->setAttribute(Qt::WA_NoMousePropagation);
  const std::pair<int, const char*> valueOptions[] = {{193, "Value From Q"}, {194, "Type Of Item"}};
  for (int i = 0; i < 2; ++i) {
    valueOptions_[i] = new QRadioButton(cap(valueOptions[i].first, valueOptions[i].second), valueFrame_);
    valueOptions_[i]->setObjectName(u"optDisplayV%1"_s.arg(i));
    valueOptions_[i]->setGeometry(px(120), px(250 + 300 * i), px(1800), px(285));
    connect(valueOptions_[i], &QRadioButton::clicked, this, [this, i] {
      valueDisplay_ = i == 0;
      titleHighlighted_ = false;
      placeParts();
      refreshTitleAndTabs();
    });
  }
  valueOptions_[0]->setChecked(true);
  fixValuesBox_ = new QCheckBox(cap(195, "Fix Value On Item"), valueFrame_);
  fixValuesBox_->setObjectName(u"chcDisplayV"_s);
  fixValuesBox_->setGeometry(px(120), px(850), px(1800), px(285));
  fixValuesBox_->setChecked(true);
  connect(fixValuesBox_, &QCheckBox::toggled, this, [this](bool on) { fixValues_ = on; });

  const std::pair<int, const char*> boxCaptions[] = {
      {196, "Coordinate X"}, {197, "Coordinate Y"}, {198, "Length Of Label"}, {199, "Length Of Edit Box"}};
  const char* boxTips[] = {"Coordinate X of Active Item", "Coordinate Y of Active Item", "Lenght Label of Active Item",
                           "Lenght EditBox of Active Item"};
  for (int i = 0; i < 4; ++i) {
    boxLabels_[i] = new QLabel(cap(boxCaptions[i].first, boxCaptions[i].second), this);
    boxLabels_[i]->setToolTip(QString::fromUtf8(boxTips[i]));
    boxes_[i] = new QLineEdit(this);
    boxes_[i]->setObjectName(QString::fromLatin1(kBoxNames[i]));
    boxes_[i]->setEnabled(false);
    connect(boxes_[i], &QLineEdit::textEdited, this, [this, i](const QString& text) { onBoxTyped(PropertyBox(i), text); });
  }
  const auto button = [this](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);  // no button answers the Enter key
    return b;
  };
  nullButton_ = button(u"btnNull"_s, cap(200, "Null Values"));
  okButton_ = button(u"btnOK"_s, cap(201, "OK - Save   AD"));
  okQButton_ = button(u"btnOKQ"_s, cap(202, "OK - Save ADQ"));
  cancelButton_ = button(u"btnCancel"_s, cap(62, "Cancel"));
  deleteButton_->setAutoDefault(false);
  connect(nullButton_, &QPushButton::clicked, this, &DesignWindow::nullValues);
  connect(okButton_, &QPushButton::clicked, this, [this] {
    result_ = DesignResult::WriteDA;
    accept();
  });
  connect(okQButton_, &QPushButton::clicked, this, &DesignWindow::closeWithValues);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  // Without section Q there is neither a value display nor a way to write it.
  valueFrame_->setVisible(services_.judgeValues);
  okQButton_->setVisible(services_.judgeValues);
  valueDisplay_ = true;
}

void DesignWindow::buildPalette(QGroupBox* tools) {
  palette_ = new QToolBar(tools);
  palette_->setObjectName(u"toolDesign"_s);
  palette_->setOrientation(Qt::Vertical);
  palette_->setIconSize(QSize(24, 24));
  const int tips[] = {315, 316, 317, 318, 319, 320, 321, 322, 323};
  const char* defaults[] = {"Insert Double", "Insert Integer", "Insert SQL", "Insert String", "Insert Check box",
                            "Insert Radio box", "Insert Combo box", "Insert List control", "Insert Image"};
  for (int i = 0; i < kPaletteKeys.size(); ++i) {
    QAction* action = palette_->addAction(paletteIcon(QString::fromUtf8(kPaletteSigns[i])), kPaletteKeys[i]);
    action->setObjectName(kPaletteKeys[i]);
    const QString tip = services_.caption ? services_.caption(tips[i]) : QString();
    action->setToolTip(tip.isEmpty() ? QString::fromUtf8(defaults[i]) : tip);
    connect(action, &QAction::triggered, this, [this, key = kPaletteKeys[i]] { insertItem(key); });
  }
}

// Tab 0 "Hide Items" and one tab per page, laid out in rows; the window grows with the rows.
void DesignWindow::buildTabs() {
  for (QLabel* tab : std::as_const(tabs_)) tab->deleteLater();
  tabs_.clear();
  const QString hide = services_.caption ? services_.caption(205) : QString();
  for (int p = 0; p <= page_.pages.pageCount; ++p) {
    QLabel* tab = tabLabel(designArea_, u"txtHeadLineNPage%1"_s.arg(p));
    if (p == 0) tab->setText(hide.isEmpty() ? u"Hide Items"_s : hide);
    tab->installEventFilter(this);
    tab->show();
    tabs_.append(tab);
  }
  refreshTitleAndTabs();
}

void DesignWindow::applyLayout() {
  const designer::PageTabsLayout tabs = designer::layoutPageTabs(page_.pages.pageCount, designer::kSurfaceHeight);
  // The tools frame holds the palette in one column and the Delete button below it.
  const QSize paletteSize = palette_->sizeHint();
  palette_->setGeometry(px(50), px(200), paletteSize.width(), paletteSize.height());
  const int toolsWidth = std::max(paletteSize.width() + px(150), px(1500));
  deleteButton_->setGeometry(px(100), palette_->geometry().bottom() + px(100), toolsWidth - px(200), px(375));
  tools_->setGeometry(0, 0, toolsWidth, deleteButton_->geometry().bottom() + px(150));
  pageCountLabel_->setGeometry(0, tools_->geometry().bottom() + px(120), px(1260), px(300));
  pageCountBox_->setGeometry(px(1260), tools_->geometry().bottom() + px(80), px(540), px(330));
  pageCountBox_->setText(QString::number(page_.pages.pageCount));

  const int areaLeft = toolsWidth * int(kTwipsPerPixel) + 100;
  designArea_->setGeometry(pxRect(areaLeft, 100, kDesignAreaWidth, tabs.designAreaHeight));
  title_->setGeometry(pxRect(0, 0, 8750, kTabHeight));
  const int fixedLefts[] = {230, 1152, 2074};
  for (int i = 0; i < 2; ++i) fixedTabs_[i]->setGeometry(pxRect(fixedLefts[i], 500, kTabWidth, kTabHeight));
  tabs_[0]->setGeometry(pxRect(fixedLefts[2], 500, kTabWidth, kTabHeight));
  for (int p = 1; p < tabs_.size() && p <= tabs.tabs.size(); ++p) {
    const TwipRect& r = tabs.tabs[p - 1];
    tabs_[p]->setGeometry(pxRect(r.left, r.top, r.width, r.height));
  }
  surface_->setGeometry(pxRect(230, tabs.surfaceTop, designer::kSurfaceWidth, designer::kSurfaceHeight));

  const int base = 100 + tabs.designAreaHeight + 50;
  labelFrame_->setGeometry(pxRect(areaLeft - 10, base, 1800, 1200));
  valueFrame_->setGeometry(pxRect(areaLeft + 1900, base, 2000, 1200));
  for (int i = 0; i < 4; ++i) {
    boxLabels_[i]->setGeometry(pxRect(areaLeft + 4025, base + 70 + 300 * i, 1500, 285));
    boxes_[i]->setGeometry(pxRect(areaLeft + 5585, base + 70 + 300 * i, 1065, 285));
  }
  nullButton_->setGeometry(pxRect(areaLeft + 5615, base + 1320, 1035, 375));
  QPushButton* closing[] = {okButton_, okQButton_, cancelButton_};
  for (int i = 0; i < 3; ++i) closing[i]->setGeometry(pxRect(areaLeft + 6830, base + 100 + 330 * i, 1380, 330));
  setFixedSize(px(areaLeft + kDesignAreaWidth + 125), px(base + 1320 + 375 + 100));
}

void DesignWindow::refreshTitleAndTabs() {
  const auto shown = [this](int p) {
    return p == 0 ? designer::titleText(page_.pages, labelMode_) : designer::pageTabText(page_.pages, p, labelMode_);
  };
  title_->setText(shown(0));
  title_->setToolTip(page_.pages.captions.value(0));
  setColours(title_, titleHighlighted_);
  for (int p = 0; p < tabs_.size(); ++p) {
    if (p > 0) {
      tabs_[p]->setText(shown(p));
      tabs_[p]->setToolTip(u"TAB= "_s + page_.pages.captions.value(p));
    }
    setColours(tabs_[p], p == currentPage_);
  }
  for (QLabel* tab : std::as_const(fixedTabs_)) setColours(tab, false);
}

void DesignWindow::showPage(int page) {
  currentPage_ = std::clamp(page, 0, page_.pages.pageCount);
  dropSelection();
  refreshTitleAndTabs();
  rebuildSurface();
}

ItemPartWidget* DesignWindow::part(int item, PartRole role) const {
  const auto found = parts_.find(item);
  if (found == parts_.end()) return nullptr;
  return role == PartRole::Caption ? found->caption : role == PartRole::Value ? found->value : found->extra;
}

QAction* DesignWindow::paletteAction(const QString& key) const { return palette_->findChild<QAction*>(key); }
QLabel* DesignWindow::pageTab(int page) const { return tabs_.value(page); }

// ---- the surface ----

void DesignWindow::rebuildSurface() {
  for (const designer_ui::ItemWidgets& widgets : std::as_const(parts_))
    for (ItemPartWidget* p : widgets.parts()) {
      p->hide();
      p->deleteLater();  // the part may be handling the event that got us here
    }
  parts_.clear();
  for (int k = 1; k <= page_.items.size(); ++k) {
    const DialogItem& item = page_.items[k - 1];
    const std::optional<ItemKind> kind = item.kind();
    if (!kind || item.number(DialogItem::Page) != currentPage_) continue;
    designer_ui::ItemWidgets widgets{k, currentPage_, *kind};
    if (*kind != ItemKind::Image) widgets.caption = new ItemPartWidget(*kind, PartRole::Caption, surface_);
    widgets.value = new ItemPartWidget(*kind, PartRole::Value, surface_);
    if (*kind == ItemKind::Combo || *kind == ItemKind::List) widgets.extra = new ItemPartWidget(*kind, PartRole::Extra, surface_);
    for (ItemPartWidget* p : widgets.parts()) {
      p->setTag(currentPage_, k);
      p->setObjectName(u"item%1_%2"_s.arg(k).arg(p == widgets.caption ? u"caption" : p == widgets.value ? u"value" : u"extra"));
      p->setMouseTracking(true);  // the resize pointer over a right edge
      p->installEventFilter(this);
      p->show();
    }
    widgets.value->raise();  // a list's field stays readable where its picture overlaps it
    parts_.insert(k, widgets);
  }
  placeParts();
}

ItemControls DesignWindow::controlsOf(int item) const {
  QList<std::optional<ItemControls>> controls;
  for (const DialogItem& row : page_.items) {
    QSize pictureSize;
    if (row.kind() == ItemKind::Image) {
      const QImage picture = pictures_.value(row.source().toInt());
      if (!picture.isNull()) pictureSize = picture.size();
    }
    std::optional<ItemControls> c = designer::itemControls(row, {});
    if (c && pictureSize.isValid()) {  // the box fits the picture and its frame
      c->value.width = int((pictureSize.width() + 2) * kTwipsPerPixel);
      c->value.height = int((pictureSize.height() + 2) * kTwipsPerPixel);
    }
    controls.append(c);
  }
  designer::arrangePage(page_.items, controls, currentPage_);
  return designer::keptOnSurface(controls.value(item - 1).value_or(ItemControls{}));
}

void DesignWindow::placeParts() {
  // Bitmaps are read once per run, before the geometry needs their sizes.
  for (const designer_ui::ItemWidgets& widgets : std::as_const(parts_)) {
    const int key = page_.items[widgets.item - 1].source().toInt();
    if (widgets.kind == ItemKind::Image && key > 0 && !pictures_.contains(key))
      pictures_.insert(key, services_.bitmap ? services_.bitmap(key) : QImage());
  }
  for (const designer_ui::ItemWidgets& widgets : std::as_const(parts_)) showItem(widgets);
}

// Places an item's widgets from the model and shows its caption, value and colours.
void DesignWindow::showItem(const designer_ui::ItemWidgets& w) {
  const int k = w.item;
  const ItemControls c = controlsOf(k);
  if (w.caption) w.caption->setPageRect(c.caption);
  w.value->setPageRect(c.value);
  if (w.extra && c.extra) w.extra->setPageRect(*c.extra);

  const designer::ItemValueDisplay shown = designer::itemValueDisplay(page_, k, valueDisplay_);
  for (ItemPartWidget* p : w.parts()) p->setToolTip(shown.toolTip);
  if (w.caption) w.caption->setText(designer::itemCaptionText(page_, k, labelMode_));
  if (w.kind == ItemKind::Image) {  // an image shows its picture, or its number in the order mode
    const bool numbered = labelMode_ == LabelMode::OrderNumbers;
    w.value->setImage(numbered ? QImage() : pictures_.value(page_.items[k - 1].source().toInt()));
    w.value->setText(numbered ? QString::number(k) : QString());
    return;
  }
  w.value->setText(shown.fieldText);
  w.value->setCheckState(shown.state);
  const designer::DisplayOptions options{labelMode_, valueDisplay_, services_.judgeValues, services_.colours, selected_};
  const designer_ui::StateColours colours =
      designer_ui::stateColours(designer::shownValueState(page_, k, services_.judge, options), services_.colours);
  const QPalette& pal = QApplication::palette();
  const bool selected = k == selected_;
  const bool captionOnly = w.kind == ItemKind::CheckBox || w.kind == ItemKind::Radio;
  w.caption->setColours(selected ? pal.color(QPalette::Highlight) : colours.back,
                        selected ? pal.color(QPalette::HighlightedText) : colours.text);
  w.value->setColours(selected && !captionOnly ? pal.color(QPalette::Highlight) : colours.back,
                      selected && !captionOnly ? pal.color(QPalette::HighlightedText) : colours.text);
}

// ---- selection and the property boxes ----

void DesignWindow::select(int item) {
  selected_ = item;
  titleHighlighted_ = false;
  fillBoxes();
  placeParts();
  setColours(title_, false);
}

void DesignWindow::dropSelection() {
  selected_ = 0;
  drag_.active = false;
  for (QLineEdit* b : boxes_) {
    b->clear();
    b->setEnabled(false);
  }
  placeParts();
}

void DesignWindow::fillBoxes() {
  const DialogItem& row = page_.items[selected_ - 1];
  const DialogItem::Token tokens[] = {DialogItem::X, DialogItem::Y, DialogItem::LabelLength, DialogItem::EditLength};
  for (int i = 0; i < 4; ++i) {
    boxes_[i]->setText(QString::number(row.number(tokens[i])));
    boxes_[i]->setEnabled(true);
  }
}

void DesignWindow::writeBox(PropertyBox box, int value) {
  const std::optional<int> shown = designer::applyBox(page_, selected_, box, value);
  const QString text = QString::number(shown.value_or(std::max(value, 0)));
  if (boxes_[int(box)]->text() != text) boxes_[int(box)]->setText(text);
}

void DesignWindow::onBoxTyped(PropertyBox box, const QString& text) {
  if (selected_ == 0) return;
  writeBox(box, designer::boxNumber(text));
  placeParts();
}

void DesignWindow::onFocusChanged(QWidget* old, QWidget* now) {
  if (!now || now->window() != this) return;  // a picker or another program took the focus
  if (old == pageCountBox_ && now != pageCountBox_) pageCountBox_->setText(QString::number(page_.pages.pageCount));
  const bool fromBox = std::find(std::begin(boxes_), std::end(boxes_), old) != std::end(boxes_);
  if (!fromBox || selected_ == 0) return;
  // Delete is allowed too, so that the item just typed at can be deleted.
  QWidget* const allowed[] = {boxes_[0], boxes_[1], boxes_[2], boxes_[3], labelOptions_[0], labelOptions_[1],
                              labelOptions_[2], nullButton_, okButton_, okQButton_, deleteButton_};
  if (std::find(std::begin(allowed), std::end(allowed), now) == std::end(allowed)) dropSelection();
}

void DesignWindow::nullValues() {
  if (selected_ == 0) return;
  for (PropertyBox box : {PropertyBox::X, PropertyBox::Y, PropertyBox::LabelLength, PropertyBox::EditLength})
    writeBox(box, 0);
  placeParts();
}

// ---- items and pages ----

void DesignWindow::insertItem(const QString& key) {
  const std::optional<ItemKind> kind = designer::paletteKind(key);
  if (!kind) return;
  designer::insertItem(page_, *kind, currentPage_);
  rebuildSurface();
}

void DesignWindow::deleteSelected() {
  if (selected_ != 0) designer::deleteItem(page_, selected_);
  dropSelection();
  rebuildSurface();
}

void DesignWindow::confirmPageCount() {
  const int count = designer::applyPageCount(page_, designer::boxNumber(pageCountBox_->text()));
  buildTabs();
  applyLayout();
  showPage(std::min(currentPage_, count));
}

void DesignWindow::showPopup(int item) {
  const bool order = labelMode_ == LabelMode::OrderNumbers;
  const int entries = order ? int(page_.items.size()) : page_.pages.pageCount;
  if (entries < 1) return;
  QMenu menu(this);
  menu.setObjectName(order ? u"mnuPOPo"_s : u"mnuPOPp"_s);
  const QString hide = services_.caption ? services_.caption(205) : QString();
  for (int e = order ? 1 : 0; e <= entries; ++e) {
    const QString text = order ? QString::number(e) : e == 0 ? (hide.isEmpty() ? u"Hide Items"_s : hide)
                                                             : page_.pages.captions.value(e);
    QAction* action = menu.addAction(text.isEmpty() ? QString::number(e) : text);
    action->setData(e);
    action->setCheckable(true);
    const bool current = e == (order ? item : currentPage_);
    action->setChecked(current);
    if (current) menu.setDefaultAction(action);
  }
  QAction* chosen = nullptr;  // also an entry triggered without the mouse
  connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
  popup_ = &menu;
  menu.exec(QCursor::pos());
  popup_ = nullptr;
  if (!chosen) return;
  if (order) giveSelectedOrder(chosen->data().toInt());
  else moveSelectedToPage(chosen->data().toInt());
}

void DesignWindow::moveSelectedToPage(int page) {
  if (selected_ == 0 || page == currentPage_) return;
  designer::moveItemToPage(page_, selected_, page);
  dropSelection();
  rebuildSurface();
}

void DesignWindow::giveSelectedOrder(int order) {
  const int k = selected_;
  if (k == 0 || order == k || order < 1) return;
  if (!designer::moveItemOrder(page_, k, order, fixValues_)) return;
  selected_ = order;  // the selection follows the item to its new number
  rebuildSurface();
  fillBoxes();
}

// ---- the mouse on items ----

namespace {

DragPart dragPartOf(const ItemPartWidget& part) {
  if (part.part() == PartRole::Caption) return DragPart::Caption;
  const bool extra = part.part() == PartRole::Extra;
  switch (part.kind()) {
    case ItemKind::Combo: return extra ? DragPart::ComboArrow : DragPart::ComboField;
    case ItemKind::List: return DragPart::ListField;  // the list's picture drags the list
    case ItemKind::CheckBox: case ItemKind::Radio: return DragPart::CheckOrRadio;
    case ItemKind::Image: return DragPart::Image;
    default: return DragPart::EditField;
  }
}

// The control the drag arithmetic reads for a part.
TwipRect controlRect(const ItemPartWidget& part, const ItemControls& c) {
  if (part.part() == PartRole::Caption) return c.caption;
  if (part.part() == PartRole::Extra && part.kind() == ItemKind::Combo) return c.extra.value_or(TwipRect{});
  return c.value;
}

}  // namespace

bool DesignWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  if (!mouse) return QDialog::eventFilter(watched, event);
  auto* me = static_cast<QMouseEvent*>(event);
  if (auto* p = dynamic_cast<ItemPartWidget*>(watched)) {
    if (type == QEvent::MouseButtonPress) onPress(*p, me);
    else if (type == QEvent::MouseMove) onMove(*p, me);
    else if (type == QEvent::MouseButtonRelease) onRelease(*p, me);
    else onDoubleClick(*p);
    return true;
  }
  if (watched == title_) {
    if (type == QEvent::MouseButtonPress) {
      titleHighlighted_ = true;
      setColours(title_, true);
    } else if (type == QEvent::MouseButtonDblClick) {
      pickPageCaption(0);
    }
    return true;
  }
  const qsizetype tab = tabs_.indexOf(static_cast<QLabel*>(watched));
  if (tab >= 0 || fixedTabs_.contains(static_cast<QLabel*>(watched))) {
    if (type == QEvent::MouseButtonPress) showPage(tab >= 0 ? int(tab) : 0);
    else if (type == QEvent::MouseButtonDblClick && tab >= 1) pickPageCaption(int(tab));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void DesignWindow::mousePressEvent(QMouseEvent* event) {
  dropSelection();  // a press on the bare window
  QDialog::mousePressEvent(event);
}

void DesignWindow::onPress(ItemPartWidget& part, QMouseEvent* event) {
  const int k = part.item();
  drag_.active = false;
  select(k);
  const DragPart dragPart = dragPartOf(part);
  if (event->button() == designer::dragButton(dragPart)) {
    const QPoint at = twipsOf(event->position());
    const DragMode mode = designer::dragModeAt(dragPart, at.x(), controlRect(part, controlsOf(k)).width);
    drag_ = {true, dragPart, mode, at, event->button()};
    part.setCursor(mode == DragMode::Move ? Qt::SizeAllCursor : Qt::SizeHorCursor);
  }
  const bool valueControl = part.part() == PartRole::Value;
  if (event->button() == Qt::RightButton && (part.part() == PartRole::Caption || part.kind() == ItemKind::Image)) {
    drag_.active = false;
    showPopup(k);
  } else if (event->button() == Qt::LeftButton && valueControl &&
             (part.kind() == ItemKind::Radio || part.kind() == ItemKind::CheckBox)) {
    setClickedValue(k, part.checkState() == designer::CheckState::On ? 0 : 1);
  }
}

void DesignWindow::onMove(ItemPartWidget& part, QMouseEvent* event) {
  const QPoint at = twipsOf(event->position());
  const ItemControls c = controlsOf(part.item());
  const TwipRect control = controlRect(part, c);
  if (event->buttons() == Qt::NoButton) {  // the pointer shows where a press would resize
    const DragPart dragPart = dragPartOf(part);
    const bool resizes = dragPart != DragPart::CheckOrRadio &&
                         designer::dragModeAt(dragPart, at.x(), control.width) == DragMode::Resize;
    if (resizes) part.setCursor(Qt::SizeHorCursor);
    else part.unsetCursor();
    return;
  }
  if (!drag_.active || selected_ != part.item() || event->buttons() != drag_.button) return;
  const std::vector<designer::BoxWrite> writes = designer::dragWrites(
      drag_.part, drag_.mode, control, c.caption.width, c.value.width, at.x() - drag_.start.x(), at.y() - drag_.start.y());
  if (writes.empty()) return;
  for (const designer::BoxWrite& w : writes) writeBox(w.box, w.value);
  if (drag_.mode == DragMode::Resize) drag_.start = at;  // a length follows the mouse step by step
  placeParts();
}

void DesignWindow::onRelease(ItemPartWidget& part, QMouseEvent* event) {
  if (event->button() != drag_.button) return;
  drag_.active = false;
  part.unsetCursor();
}

void DesignWindow::setClickedValue(int item, int state) {
  page_.items[item - 1].tokens[DialogItem::Source] = u"sNone"_s;
  if (item <= page_.values.size()) page_.values[item - 1] = {u"Integer"_s, QString::number(state), {}};
  placeParts();
}

void DesignWindow::onDoubleClick(ItemPartWidget& part) {
  const int k = part.item();
  if (part.part() == PartRole::Caption) {
    pickItemCaption(k);
    return;
  }
  if (part.part() != PartRole::Value) return;
  DialogItem& row = page_.items[k - 1];
  designer::ItemValueRow& value = page_.values[k - 1];
  switch (part.kind()) {
    case ItemKind::Combo: {
      if (!services_.pickCombo) return;
      const QString source = value.source.isEmpty() ? row.source() : value.source;
      const std::optional<PickedComboValue> picked = services_.pickCombo({source, value.value});
      if (!picked) return;
      row.tokens[DialogItem::Source] = u's' + picked->source;
      value = {u"String"_s, picked->key, picked->source};
      break;
    }
    case ItemKind::List: {
      if (!services_.pickListTable) return;
      const std::optional<QString> table = services_.pickListTable(row.source());
      if (!table) return;
      row.tokens[DialogItem::Source] = u's' + *table;
      value = {u"String"_s, *table, *table};
      break;
    }
    case ItemKind::Image: {
      const int key = row.source().toInt();
      const std::optional<int> picked = services_.pickBitmap ? services_.pickBitmap(key) : std::nullopt;
      if (!picked || *picked == key) return;
      row.tokens[DialogItem::Source] = u's' + QString::number(*picked);
      pictures_.remove(*picked);  // read afresh: the explorer may have changed it
      break;
    }
    case ItemKind::CheckBox: case ItemKind::Radio:
      return;
    default:
      pickItemValue(k);
      return;
  }
  placeParts();
}

void DesignWindow::pickItemValue(int item) {
  if (!services_.pickValue) return;
  using designer::ValueKind;
  const ItemKind kind = page_.items[item - 1].kind().value_or(ItemKind::EditString);
  const ValueKind valueKind = kind == ItemKind::EditDouble    ? ValueKind::Double
                              : kind == ItemKind::EditInteger ? ValueKind::Integer
                              : kind == ItemKind::EditSql     ? ValueKind::Sql
                                                              : ValueKind::String;
  const std::optional<designer_ui::TypedValue> picked =
      services_.pickValue(designer::itemValueText(page_.values, item), valueKind);
  if (!picked || !designer::setItemValue(page_, item, picked->kind, picked->value)) return;
  rebuildSurface();  // the item may have become an edit box of another kind
  select(item);
}

void DesignWindow::pickItemCaption(int item) {
  if (!services_.pickCaption) return;
  DialogItem& row = page_.items[item - 1];
  const std::optional<PickedCaption> picked =
      services_.pickCaption({row.number(DialogItem::Caption), row.caption});
  if (!picked) return;
  row.setNumber(DialogItem::Caption, picked->number);
  row.caption = picked->text;
  placeParts();
}

void DesignWindow::pickPageCaption(int page) {
  if (!services_.pickCaption || page < 0 || page >= page_.pages.tokens.size()) return;
  if (page > 0) currentPage_ = page;
  const std::optional<PickedCaption> picked = services_.pickCaption(
      {designer::tokenNumber(page_.pages.tokens[page]).value_or(0), page_.pages.captions.value(page)});
  if (!picked) return;
  page_.pages.tokens[page] = u'i' + QString::number(picked->number);
  page_.pages.captions[page] = picked->text;
  refreshTitleAndTabs();
}

// ---- closing ----

void DesignWindow::closeWithValues() {
  const designer::ItemsCheck check = designer::checkAllItems(page_, services_.judge);
  page_.values.resize(page_.items.size());
  const auto msg = [this](int n, const char* fallback) {
    const QString t = services_.message ? services_.message(n) : QString();
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
  };
  QStringList lines;
  if (!check.allValid) lines << msg(103, "Some tems have not OK value !");
  if (!check.allEntered) lines << msg(106, "Some Items have not entered");
  if (!lines.isEmpty()) {
    lines << msg(104, "Will be saved only part A and D !");
    platform::ui::current().messageBox(lines.join(u'\r'), msg(105, "Designer"), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
  }
  result_ = lines.isEmpty() ? DesignResult::WriteQDA : DesignResult::WriteDA;
  accept();
}

void DesignWindow::closeEvent(QCloseEvent* event) {
  result_ = DesignResult::Cancelled;  // the close box cancels
  QDialog::closeEvent(event);
}

void DesignWindow::done(int r) {
  if (services_.settings) {
    try {
      services_.settings->saveSetting(kApp, u"Posicion"_s, u"DesignLeft"_s, QString::number(int(x() * kTwipsPerPixel)));
      services_.settings->saveSetting(kApp, u"Posicion"_s, u"DesignTop"_s, QString::number(int(y() * kTwipsPerPixel)));
    } catch (const platform::settings::SettingsError&) {
      // the place is remembered for nobody; closing must not fail over it
    }
  }
  QDialog::done(r);
}

}  // namespace zelmo::design_window
