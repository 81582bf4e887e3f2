// The dialog-page designer window: building and laying it out, its captions, page tabs and
// display options, and closing it (the surface and its commands are in design_surface.cpp).
#include "zelmo/design_window/design_window.h"

#include "zelmo/design_window/design_units.h"

#include "platform/settings/settings.h"
#include "zelmo/language/dialog_positions.h"
#include "platform/ui/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>

namespace zelmo::design_window {
using namespace Qt::StringLiterals;
using designer::DialogItem;
using designer::TwipRect;

namespace {

// Builds the designer window over a page model that it holds by reference, so edits reach the
// caller's data while the window is still open. The constructor first evens out the model and
// looks up captions, then creates the widgets, the item parts and the tabs, and last computes the
// positions and shows a page. Positions are reckoned in twips and turned into pixels as they are
// set. The closing buttons leave their answer in result_ before they accept the dialog, and the
// caller reads it afterwards to know which sections to write.
constexpr int kDesignAreaWidth = 8760;
constexpr int kTabWidth = 922;
constexpr int kTabHeight = 300;
// The position in this list ties together the key, its sign, its tip number and its default tip,
// so a new entry needs one at the same place in all four arrays. The key is also what insertItem
// receives.
const QStringList kPaletteKeys = {u"ED"_s, u"EI"_s, u"ESQ"_s, u"ES"_s, u"CH"_s, u"RA"_s, u"CO"_s, u"LI"_s, u"IM"_s};
const char* const kPaletteSigns[] = {"D", "I", "SQL", "S", "\u2611", "\u25c9", "\u25bc", "\u2261", "\u25a3"};
// In the order of PropertyBox: box() and the typing handler cast between the enum and this index.
const char* const kBoxNames[] = {"txtX", "txtY", "txtLLabel", "txtLEdit"};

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
  // Longer signs get a smaller font to fit the 22-pixel square: "SQL" has three characters and is
  // drawn at 8 pixels, "D" at 13.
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
  // Without this a child label would not paint its Window colour, and the highlight from
  // setColours would not show.
  label->setAutoFillBackground(true);
  return label;
}

}  // namespace

// The steps depend on each other: tabs need the design area from buildWindow and the captions
// looked up before, applyLayout reaches for tabs_[0], and showPage needs items_.
DesignWindow::DesignWindow(DialogPage& page, DesignerServices services, QWidget* parent)
    : QDialog(parent), page_(page), services_(std::move(services)) {
  setObjectName(u"frmDesign"_s);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont small = font();  // the layout is measured for a dialog font of 8 points
  // Set in pixels, so the text does not grow with the screen's dpi while the layout stays put; 8
  // points at 96 dpi are 10.67 pixels, rounded to 11.
  small.setPixelSize(11);
  setFont(small);
  // Token 0 belongs to the title, so four tokens mean three pages. An empty list would give -1,
  // which the clamp turns into 0.
  page_.pages.pageCount = std::clamp<int>(int(page_.pages.tokens.size()) - 1, 0, designer::kMaxPageCount);
  designer::applyPageCount(page_, page_.pages.pageCount);
  // Grows the values so that item k has one at k - 1, and never shortens them here;
  // closeWithValues cuts them to the item count.
  page_.values.resize(std::max(page_.values.size(), page_.items.size()));
  lookUpCaptions();
  buildWindow();
  buildItems();
  buildTabs();
  applyLayout();
  // Opens on the first page if there is one, otherwise on tab 0, "Hide Items".
  showPage(page_.pages.pageCount >= 1 ? 1 : 0);
  // Connected after the build, so the handler cannot run while widgets are still null.
  connect(qApp, &QApplication::focusChanged, this, &DesignWindow::onFocusChanged);
  // rect() must already have its final size, which setFixedSize gives it in applyLayout.
  if (const QScreen* screen = QGuiApplication::primaryScreen())  // centred at every opening
    move(screen->availableGeometry().center() - rect().center());
}

// QDialog's destructor hides the window, which moves the focus: by then this part of the
// window is gone and must not be told.
DesignWindow::~DesignWindow() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

// Fills the captions from the prompt numbers in the tokens. A token without a number, or a missing
// promptCaption service, gives an empty caption rather than an error.
void DesignWindow::lookUpCaptions() {
  const auto text = [this](const QString& token) {
    const std::optional<int> n = designer::tokenNumber(token);
    return n && services_.promptCaption ? services_.promptCaption(*n) : QString();
  };
  for (qsizetype p = 0; p < page_.pages.tokens.size(); ++p) page_.pages.captions[p] = text(page_.pages.tokens[p]);
  // An item's caption comes from its first token; an item without tokens is checked first, since
  // front() needs a non-empty list.
  for (DialogItem& item : page_.items) item.caption = item.tokens.isEmpty() ? QString() : text(item.tokens.front());
}

// Creates the widgets and connects them, but places just the options inside the two display
// frames. The rest gets its geometry in applyLayout, which depends on the page count.
void DesignWindow::buildWindow() {
  const auto cap = [this](int n, const char* fallback) { return tableText(services_.caption, n, fallback); };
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
  pageCountLabel_->setAttribute(Qt::WA_NoMousePropagation);
  pageCountBox_ = new QLineEdit(this);
  pageCountBox_->setObjectName(u"txtCPage"_s);
  connect(pageCountBox_, &QLineEdit::returnPressed, this, &DesignWindow::confirmPageCount);

  designArea_ = new QFrame(this);
  designArea_->setObjectName(u"picMain"_s);
  designArea_->setFrameShape(QFrame::StyledPanel);
  designArea_->setAttribute(Qt::WA_NoMousePropagation);
  title_ = tabLabel(designArea_, u"txtHeadLine"_s);
  // A QLabel has no clicked signal, so the window watches the events of the title and the tabs in
  // eventFilter.
  title_->installEventFilter(this);
  const std::pair<int, const char*> fixed[] = {{203, "Properties"}, {204, "Update"}};
  for (const auto& [number, text] : fixed) {
    QLabel* tab = tabLabel(designArea_, number == 203 ? u"txtProp"_s : u"txtUpDate"_s);
    tab->setText(cap(number, text));
    tab->installEventFilter(this);
    // The order of appending counts: applyLayout gives index 0 the leftmost place.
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
    // Tops are 250, 550 and 850 twips, so the third button ends at 1135, inside the frame's height
    // of 1200.
    labelOptions_[i]->setGeometry(px(120), px(250 + 300 * i), px(1600), px(285));
    connect(labelOptions_[i], &QRadioButton::clicked, this, [this, i] {
      // The button index is cast straight to LabelMode, so the buttons must stand in the order of
      // the enum's values.
      labelMode_ = LabelMode(i);
      refreshItems();
      refreshTitleAndTabs();
    });
  }
  // setChecked does not emit clicked, so no refresh runs here, before items_ exists. Connecting to
  // toggled instead would call refreshItems too early.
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
      refreshItems();
      refreshTitleAndTabs();
    });
  }
  valueOptions_[0]->setChecked(true);
  fixValuesBox_ = new QCheckBox(cap(195, "Fix Value On Item"), valueFrame_);
  fixValuesBox_->setObjectName(u"chcDisplayV"_s);
  fixValuesBox_->setGeometry(px(120), px(850), px(1800), px(285));
  // Checked before the connection is made; fixValues_ already starts as true and agrees with it.
  fixValuesBox_->setChecked(true);
  connect(fixValuesBox_, &QCheckBox::toggled, this, [this](bool on) { fixValues_ = on; });

  const std::pair<int, const char*> boxCaptions[] = {
      {196, "Coordinate X"}, {197, "Coordinate Y"}, {198, "Length Of Label"}, {199, "Length Of Edit Box"}};
  const char* boxTips[] = {"Coordinate X of Active Item", "Coordinate Y of Active Item", "Lenght Label of Active Item",
                           "Lenght EditBox of Active Item"};
  for (int i = 0; i < 4; ++i) {
    boxLabels_[i] = new QLabel(cap(boxCaptions[i].first, boxCaptions[i].second), this);
    boxLabels_[i]->setToolTip(QString::fromUtf8(boxTips[i]));
    boxLabels_[i]->setAttribute(Qt::WA_NoMousePropagation);  // only the bare window drops the selection
    boxes_[i] = new QLineEdit(this);
    boxes_[i]->setObjectName(QString::fromLatin1(kBoxNames[i]));
    boxes_[i]->setEnabled(false);
    // textEdited reports the user's typing and not setText, so filling a box from code does not
    // come back here as an edit.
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
  // The Delete button is not made by the lambda above, so its auto-default flag is cleared
  // separately. Otherwise Enter in the page count box could also press it.
  deleteButton_->setAutoDefault(false);
  connect(nullButton_, &QPushButton::clicked, this, &DesignWindow::nullValues);
  // Saves without judging the values. A No in the question returns before result_ is touched and
  // leaves the window open.
  connect(okButton_, &QPushButton::clicked, this, [this] {
    if (!confirmRemovedItems()) return;
    result_ = DesignResult::WriteDA;
    accept();
  });
  connect(okQButton_, &QPushButton::clicked, this, &DesignWindow::closeWithValues);
  // Cancel writes nothing to result_, which starts as Cancelled.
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
    // paletteAction finds the action by this name among the toolbar's children.
    action->setObjectName(kPaletteKeys[i]);
    const QString tip = services_.caption ? services_.caption(tips[i]) : QString();
    action->setToolTip(tip.isEmpty() ? QString::fromUtf8(defaults[i]) : tip);
    connect(action, &QAction::triggered, this, [this, key = kPaletteKeys[i]] { insertItem(key); });
  }
}

// Tab 0 "Hide Items" and one tab per page, laid out in rows; the window grows with the rows.
void DesignWindow::buildTabs() {
  // The old labels live on until control returns to the event loop, so a tab whose own event is
  // still being handled is not destroyed under it.
  for (QLabel* tab : std::as_const(tabs_)) tab->deleteLater();
  tabs_.clear();
  const QString hide = services_.caption ? services_.caption(205) : QString();
  // The bound is inclusive: three pages give four labels, and tabs_[p] is the tab of page p. They
  // have no place until applyLayout runs.
  for (int p = 0; p <= page_.pages.pageCount; ++p) {
    QLabel* tab = tabLabel(designArea_, u"txtHeadLineNPage%1"_s.arg(p));
    if (p == 0) tab->setText(hide.isEmpty() ? u"Hide Items"_s : hide);
    tab->installEventFilter(this);
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    tab->show();
    tabs_.append(tab);
  }
  refreshTitleAndTabs();
}

// Works everything out from the page count and the palette's size hint, so it must run again after
// buildTabs has made new labels. The tools column is measured in pixels; what stands to its right
// is measured in twips from areaLeft.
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

  // The tools width goes back from pixels to twips, with a gap of 100 added.
  const int areaLeft = toolsWidth * kTwipsPerPixel + 100;
  designArea_->setGeometry(pxRect(areaLeft, 100, kDesignAreaWidth, tabs.designAreaHeight));
  title_->setGeometry(pxRect(0, 0, 8750, kTabHeight));
  // The lefts are one tab width apart: 230 + 922 = 1152, and 1152 + 922 = 2074. The third place is
  // for "Hide Items", which shares the row with the two fixed tabs.
  const int fixedLefts[] = {230, 1152, 2074};
  for (int i = 0; i < 2; ++i) fixedTabs_[i]->setGeometry(pxRect(fixedLefts[i], 500, kTabWidth, kTabHeight));
  tabs_[0]->setGeometry(pxRect(fixedLefts[2], 500, kTabWidth, kTabHeight));
  // Page tabs count from 1 and their rectangles from 0, hence p - 1. Both bounds are tested, so a
  // label without a rectangle is skipped.
  for (int p = 1; p < tabs_.size() && p <= tabs.tabs.size(); ++p) {
    const TwipRect& r = tabs.tabs[p - 1];
    tabs_[p]->setGeometry(pxRect(r.left, r.top, r.width, r.height));
  }
  surface_->setGeometry(pxRect(230, tabs.surfaceTop, designer::kSurfaceWidth, designer::kSurfaceHeight));

  // The lower controls start 50 twips below the design area, whose top is at 100; more rows of
  // tabs push them all down.
  const int base = 100 + tabs.designAreaHeight + 50;
  labelFrame_->setGeometry(pxRect(areaLeft - 10, base, 1800, 1200));
  valueFrame_->setGeometry(pxRect(areaLeft + 1900, base, 2000, 1200));
  for (int i = 0; i < 4; ++i) {
    boxLabels_[i]->setGeometry(pxRect(areaLeft + 4025, base + 70 + 300 * i, 1500, 285));
    boxes_[i]->setGeometry(pxRect(areaLeft + 5585, base + 70 + 300 * i, 1065, 285));
  }
  nullButton_->setGeometry(pxRect(areaLeft + 5615, base + 1320, 1035, 375));
  QPushButton* closing[] = {okButton_, okQButton_, cancelButton_};
  // Each button keeps its own slot, so with the ADQ button hidden there is a gap between OK and
  // Cancel.
  for (int i = 0; i < 3; ++i) closing[i]->setGeometry(pxRect(areaLeft + 6830, base + 100 + 330 * i, 1380, 330));
  // The height is the bottom of the Null Values button, base + 1695, plus a margin of 100.
  setFixedSize(px(areaLeft + kDesignAreaWidth + 125), px(base + 1320 + 375 + 100));
}

// Brings texts, tooltips and colours into line with the label mode, the current page and the title
// highlight; call it after changing one of them.
void DesignWindow::refreshTitleAndTabs() {
  const auto shown = [this](int p) {
    return p == 0 ? designer::titleText(page_.pages, labelMode_) : designer::pageTabText(page_.pages, p, labelMode_);
  };
  title_->setText(shown(0));
  // The tooltip shows the caption in whichever label mode is chosen, and value() gives an empty
  // text if there is none.
  title_->setToolTip(page_.pages.captions.value(0));
  setColours(title_, titleHighlighted_);
  for (int p = 0; p < tabs_.size(); ++p) {
    // Tab 0 is skipped because its text is fixed in buildTabs.
    if (p > 0) {
      tabs_[p]->setText(shown(p));
      tabs_[p]->setToolTip(u"TAB= "_s + page_.pages.captions.value(p));
    }
    setColours(tabs_[p], p == currentPage_);
  }
  for (QLabel* tab : std::as_const(fixedTabs_)) setColours(tab, false);
}

void DesignWindow::showPage(int page) {
  // A page out of range goes to the nearest one: with three pages, 9 shows page 3 and -1 shows tab
  // 0.
  currentPage_ = std::clamp(page, 0, page_.pages.pageCount);
  items_->showPage(currentPage_);
  dropSelection();
  refreshTitleAndTabs();
}

ItemPartWidget* DesignWindow::part(int item, PartRole role) const {
  const designer_ui::ItemWidgets* found = items_->find(item);
  // Items on other pages are found too, so the page is compared to keep callers from getting a
  // part that is not on the shown page.
  if (!found || found->page != currentPage_) return nullptr;
  return role == PartRole::Caption ? found->caption : role == PartRole::Value ? found->value : found->extra;
}

QAction* DesignWindow::paletteAction(const QString& key) const { return palette_->findChild<QAction*>(key); }
// value() answers nullptr for a page that has no tab.
QLabel* DesignWindow::pageTab(int page) const { return tabs_.value(page); }

// ---- closing ----

bool DesignWindow::confirmRemovedItems() {
  const QList<int> removed = designer::itemsBeyondPageCount(page_);
  if (removed.isEmpty()) return true;
  QStringList lines{
      u"These items stand on pages beyond the page count (%1) and are removed on saving:"_s.arg(page_.pages.pageCount)};
  // The numbers count from 1, so item 3 is items[2].
  for (int k : removed) {
    const DialogItem& item = page_.items[k - 1];
    QString line = u"Item %1 on page %2"_s.arg(k).arg(item.number(DialogItem::Page));
    if (!item.caption.isEmpty()) line += u": "_s + item.caption;
    lines << line;
  }
  lines << QString() << u"Remove them and save? No goes back to the designer."_s;
  // Only Yes lets the saving go on.
  return platform::ui::current().messageBox(lines.join(u'\n'), tableText(services_.message, 105, "Designer"),
                                            platform::ui::Buttons::YesNo,
                                            platform::ui::Icon::Question) == platform::ui::MessageResult::Yes;
}

// Bad or missing values do not keep the window open: the user is told, and the result drops to
// writing parts D and A without Q.
void DesignWindow::closeWithValues() {
  if (!confirmRemovedItems()) return;
  const designer::ItemsCheck check = designer::checkAllItems(page_, services_.judge);
  // Cuts off or adds values so that there is exactly one per item.
  page_.values.resize(page_.items.size());
  const auto msg = [this](int n, const char* fallback) { return tableText(services_.message, n, fallback); };
  QStringList lines;
  if (!check.allValid) lines << msg(103, "Some tems have not OK value !");
  if (!check.allEntered) lines << msg(106, "Some Items have not entered");
  if (!lines.isEmpty()) {
    lines << msg(104, "Will be saved only part A and D !");
    platform::ui::current().messageBox(lines.join(u'\r'), msg(105, "Designer"), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::Critical);
  }
  // The closing line is added only after a complaint, so an empty list means that both checks
  // passed. One invalid value among otherwise entered ones gives two lines and WriteDA.
  result_ = lines.isEmpty() ? DesignResult::WriteQDA : DesignResult::WriteDA;
  accept();
}

void DesignWindow::closeEvent(QCloseEvent* event) {
  result_ = DesignResult::Cancelled;  // the close box cancels
  QDialog::closeEvent(event);
}

// QDialog sends both accept() and reject() through here, so the place is remembered after OK and
// Cancel alike. It is read before the base class hides the window.
void DesignWindow::done(int r) {
  if (services_.settings) language::rememberPosition(pos(), u"Design"_s, *services_.settings);
  QDialog::done(r);
}

}  // namespace zelmo::design_window
