// The Setup dialog's widgets; every change goes to the model's copy of the record.
#include "zelmo/language_ui/setup_dialog.h"

#include "platform/settings/settings.h"
#include "platform/ui/guarded.h"
#include "zelmo/language/dialog_positions.h"
#include "zelmo/language_ui/find_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelmo::language_ui {

using language::SetupSettings;

// The low byte is red, the next green and the third blue; bits above the low 24 are ignored. For
// example 0xFF8000 gives red 0, green 128, blue 255.
QColor toQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The inverse of toQColor for the three colour channels; the alpha of the QColor is dropped. Red
// 255, green 128, blue 0 gives 0x0080FF, which is 33023.
uint32_t toWindowsColour(const QColor& c) {
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

namespace {

// Only the two pickers have a fallback here. The caption and message functions must come filled
// from the caller, because the dialog calls them without a check while it builds its widgets.
SetupDialogServices withPlatformPickers(SetupDialogServices services) {
  if (!services.pickColour)
    services.pickColour = [](const QColor& initial, const QString& title) -> std::optional<QColor> {
      const QColor c = QColorDialog::getColor(initial, nullptr, title);
      // QColorDialog reports a cancelled choice as an invalid colour, so this is where cancelling
      // becomes nullopt.
      if (!c.isValid()) return std::nullopt;
      return c;
    };
  if (!services.pickFont)
    services.pickFont = [](const QFont& initial) -> std::optional<QFont> {
      bool ok = false;
      const QFont f = QFontDialog::getFont(&ok, initial);
      // On cancel QFontDialog hands back the initial font, so the returned font alone cannot tell
      // a cancel from a choice; only the flag can.
      if (!ok) return std::nullopt;
      return f;
    };
  return services;
}

// A check box that sets a field of the record copy when clicked.
template <typename T>
QCheckBox* checkBox(const QString& caption, const QString& name, T& field, std::function<void()> after = {}) {
  // The box keeps a reference to the field, so the field must live as long as the box can be
  // toggled. The callers pass members of the model's edited copy, which the dialog owns.
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  // The state is set before the signal is connected, so building a box neither writes the field
  // nor runs the after function. The bad style tab needs this, because its redraw uses a label
  // that is made after the boxes. For a field that is not a bool only the value 1 shows as
  // checked.
  if constexpr (std::is_same_v<T, bool>) box->setChecked(field);
  else box->setChecked(field == 1);
  QObject::connect(box, &QCheckBox::toggled, box, [&field, after](bool on) {
    if constexpr (std::is_same_v<T, bool>) field = on;
    else field = on ? 1 : 0;
    if (after) after();
  });
  return box;
}

}  // namespace

// The model is built from the record and the widgets then bind to the model's edited copy, so
// Cancel has nothing to undo. The tabs must be built before the three show calls at the end, which
// use the labels and the font box the tabs create.
SetupDialog::SetupDialog(SetupSettings& record, platform::settings::SettingsStore& store, SetupDialogServices services,
                         QWidget* parent)
    : QDialog(parent),
      record_(record),
      store_(store),
      services_(withPlatformPickers(std::move(services))),
      model_(record) {
  setObjectName("Setup");
  setWindowTitle(services_.caption(48));
  setModal(true);
  auto* tabs = new QTabWidget;
  tabs->addTab(tokenColourTab(), services_.caption(140));
  tabs->addTab(badStyleTab(), services_.caption(157));
  tabs->addTab(designerTab(), services_.caption(149));
  tabs->addTab(formatTab(), services_.caption(154));
  auto* buttons = new QDialogButtonBox;
  ok_ = buttons->addButton(services_.caption(61), QDialogButtonBox::AcceptRole);
  ok_->setObjectName("btnOK");
  cancel_ = buttons->addButton(services_.caption(62), QDialogButtonBox::RejectRole);
  cancel_->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &SetupDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SetupDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(switches());
  layout->addWidget(buttons);
  showSamples();
  showBadStyleSample();
  showFont();
  // The tab bar's own width plus 40 pixels keeps the dialog from being narrowed until the tab
  // captions no longer fit.
  setMinimumWidth(tabs->tabBar()->sizeHint().width() + 40);
}

// Besides making the label it registers it in samples_, which is how showSamples finds it. Without
// a back colour the label does not fill its background and shows what lies behind it.
QLabel* SetupDialog::sample(const QString& text, ColourField textColour, ColourField backColour) {
  auto* label = new QLabel(text);
  label->setObjectName("sample_" + text);
  label->setAutoFillBackground(backColour != nullptr);
  label->setFont(QFont("Arial", 12));
  samples_.append({label, textColour, backColour});
  return label;
}

// The caption number also forms the object name, so caption 141 gives a button named colour141.
QPushButton* SetupDialog::colourButton(int caption, ColourField field, const QString& title) {
  auto* button = new QPushButton(services_.caption(caption));
  button->setObjectName(QStringLiteral("colour%1").arg(caption));
  connect(button, &QPushButton::clicked, this, [this, field, title] {
    // The picker starts from the colour picked last with any of these buttons, not from the
    // current value of this field.
    const std::optional<QColor> picked = services_.pickColour(lastPicked_, title);
    if (!picked) return;  // a cancelled picker leaves the sample as it was
    lastPicked_ = *picked;
    // Only the edited copy changes here; the record itself is written when OK is accepted.
    model_.edited().*field = toWindowsColour(*picked);
    showSamples();
  });
  return button;
}

// Repaints every registered sample from the edited copy, not only the one whose colour changed,
// since a button does not know which labels show its field.
void SetupDialog::showSamples() {
  for (const Sample& s : samples_) {
    QPalette palette = s.label->palette();
    palette.setColor(QPalette::WindowText, toQColor(model_.edited().*s.text));
    if (s.back) palette.setColor(QPalette::Window, toQColor(model_.edited().*s.back));
    s.label->setPalette(palette);
  }
}

QWidget* SetupDialog::tokenColourTab() {
  struct Row {
    int caption;
    ColourField field;
    const char* sample;
    const char* title;
  };
  // Each row ties a caption number and a record field to a sample word. The titles begin with a
  // blank because they are appended directly to the message text.
  const Row rows[] = {{141, &SetupSettings::functionColour, "fMRVSUB1", "  OK Function"},
                      {142, &SetupSettings::integerColour, "i1", " Integer"},
                      {143, &SetupSettings::doubleColour, "d90.", " Double"},
                      {144, &SetupSettings::stringColour, "sEndPlate", " String"},
                      {145, &SetupSettings::promptColour, "p1005", " Prompt"},
                      {146, &SetupSettings::classColour, "c203", " Class"},
                      {148, &SetupSettings::lengthColour, "l500", " Length"},
                      {147, &SetupSettings::commentColour, "rThis_is_wrong", " Comment"}};
  auto* tab = new QWidget;
  auto* grid = new QGridLayout(tab);
  int r = 0;
  for (const Row& row : rows) {
    grid->addWidget(colourButton(row.caption, row.field, services_.message(129) + QString::fromLatin1(row.title)), r, 0);
    // The row counter advances only here, after the button was placed, so button and sample share
    // a grid row.
    grid->addWidget(sample(QString::fromLatin1(row.sample), row.field), r++, 1);
  }
  return tab;
}

QWidget* SetupDialog::badStyleTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  SetupSettings& s = model_.edited();
  auto redraw = [this] { showBadStyleSample(); };
  layout->addWidget(checkBox(services_.caption(158), "chkUnderline", s.badUnderline, redraw));
  layout->addWidget(checkBox(services_.caption(159), "chkBold", s.badBold, redraw));
  layout->addWidget(checkBox(services_.caption(160), "chkStrikethru", s.badStrikethru, redraw));
  layout->addWidget(checkBox(services_.caption(161), "chkItalic", s.badItalic, redraw));
  badSample_ = new QLabel("wrong_type_or_unknow_function");
  badSample_->setObjectName("badSample");
  layout->addWidget(badSample_);
  return tab;
}

// The font is built new each time, so a style that was switched off disappears as well as one
// switched on appears.
void SetupDialog::showBadStyleSample() {
  const SetupSettings& s = model_.edited();
  QFont f("Arial", 12);
  f.setUnderline(s.badUnderline);
  f.setBold(s.badBold);
  f.setStrikeOut(s.badStrikethru);
  f.setItalic(s.badItalic);
  badSample_->setFont(f);
}

QWidget* SetupDialog::designerTab() {
  auto* tab = new QWidget;
  auto* grid = new QGridLayout(tab);
  grid->addWidget(colourButton(150, &SetupSettings::designerWrongBack, services_.message(132)), 0, 0);
  grid->addWidget(colourButton(151, &SetupSettings::designerWrongText, services_.message(133)), 1, 0);
  // The sample spans two rows, beside the text and the back colour button that both affect it.
  grid->addWidget(sample("BasePlate", &SetupSettings::designerWrongText, &SetupSettings::designerWrongBack), 0, 1, 2, 1);
  grid->addWidget(colourButton(152, &SetupSettings::designerMissingBack, services_.message(130)), 2, 0);
  grid->addWidget(colourButton(153, &SetupSettings::designerMissingText, services_.message(131)), 3, 0);
  // The trailing blank gives this label an object name different from that of the other designer
  // sample, as sample() derives the name from the text.
  grid->addWidget(sample("BasePlate ", &SetupSettings::designerMissingText, &SetupSettings::designerMissingBack), 2, 1, 2, 1);
  return tab;
}

QWidget* SetupDialog::formatTab() {
  auto* tab = new QWidget;
  auto* form = new QFormLayout(tab);
  // Adds a labelled box bound to a field of the edited copy. The field is captured by reference
  // and outlives this call because it belongs to the model.
  auto numberBox = [this, form](int caption, const QString& name, int16_t& field) {
    auto* box = new QLineEdit(QString::number(field));
    box->setObjectName(name);
    // The field is written when the user presses Enter or leaves the box, not at each key. The
    // stored number is then written back, so the box shows what was really taken from the typed
    // text.
    connect(box, &QLineEdit::editingFinished, box, [box, &field] {
      field = language::boxNumber(box->text());
      box->setText(QString::number(field));
    });
    form->addRow(services_.caption(caption), box);
  };
  numberBox(155, "txtMargin", model_.edited().margin);
  numberBox(156, "txtTab", model_.edited().tab);
  fontBox_ = new QLineEdit;
  fontBox_->setObjectName("txtFont");
  fontBox_->setReadOnly(true);
  auto* fontButton = new QPushButton("Font ...");
  fontButton->setObjectName("btnFont");
  connect(fontButton, &QPushButton::clicked, this, [this] {
    const std::optional<QFont> font = services_.pickFont(editorFont());
    if (!font) return;
    SetupSettings& s = model_.edited();
    s.fontName = font->family();
    // Qt gives a point size of -1 for a font sized in pixels; editorFont leaves out sizes that are
    // not above zero.
    s.fontSize = static_cast<float>(font->pointSizeF());
    s.fontBold = font->bold();
    s.fontItalic = font->italic();
    s.fontStrikethru = font->strikeOut();
    s.fontUnderline = font->underline();
    showFont();
  });
  form->addRow(fontBox_, fontButton);
  return tab;
}

QFont SetupDialog::editorFont() const {
  const SetupSettings& s = model_.edited();
  QFont f(s.fontName);
  // Qt accepts only point sizes above zero, so without a usable size the font keeps its default
  // one.
  if (s.fontSize > 0) f.setPointSizeF(s.fontSize);
  f.setBold(s.fontBold);
  f.setItalic(s.fontItalic);
  f.setStrikeOut(s.fontStrikethru);
  f.setUnderline(s.fontUnderline);
  return f;
}

void SetupDialog::showFont() {
  fontBox_->setText(model_.edited().fontName);
  fontBox_->setFont(editorFont());
}

QWidget* SetupDialog::switches() {
  auto* box = new QWidget;
  auto* layout = new QGridLayout(box);
  SetupSettings& s = model_.edited();
  layout->addWidget(checkBox(QStringLiteral("Formating"), "chkFormating", s.formating), 0, 0);
  layout->addWidget(checkBox(services_.caption(162), "chkQforDesigner", s.qForDesigner), 0, 1);
  layout->addWidget(checkBox(services_.caption(163), "chkRuleLastStart", s.ruleLastStart), 1, 0);
  layout->addWidget(checkBox(services_.caption(289), "chkUndoActive", s.undoActive), 1, 1);
  return box;
}

// Runs for OK: it completes pending number boxes, lets the model write the record and the store,
// and closes the dialog only when that worked. The read-only font box is skipped because its
// button writes the font fields directly.
void SetupDialog::accept() {
  // A number box still being edited counts as left.
  for (QLineEdit* box : findChildren<QLineEdit*>())
    if (!box->isReadOnly()) emit box->editingFinished();
  // Both buttons stay off while saving and reformatting run, so that a second press cannot start
  // either action in between.
  ok_->setEnabled(false);
  cancel_->setEnabled(false);
  bool saved = false;
  platform::ui::guarded([&] {
    const bool reformat = model_.accept(record_, store_);
    // Set before the rules are formatted again: once the preferences are stored, an error in the
    // formatting does not keep the dialog open.
    saved = true;
    if (reformat && services_.reformatOpenRules) services_.reformatOpenRules();
  });
  ok_->setEnabled(true);
  cancel_->setEnabled(true);
  if (saved) QDialog::accept();  // else the error was shown and the dialog stays for another try
}

// QDialog's accept and reject both end here, so the position is remembered after OK and Cancel
// alike. It is read before the base class hides the window.
void SetupDialog::done(int result) {
  language::rememberPosition(pos(), "Setup", store_);
  QDialog::done(result);
}

}  // namespace zelmo::language_ui
