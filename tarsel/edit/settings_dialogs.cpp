// The settings dialogs.
#include "tarsel/edit/settings_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/hostpath.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/program_state.h"

namespace tarsel {

namespace {

// The file names of a host folder's fonts of one kind; nothing when the folder cannot be listed.
std::optional<QStringList> fontFiles(const QString& hostFolder, const QString& pattern) {
  // The folder may be spelled in another case on disk, so it is looked up without regard to case
  // first; when that finds nothing, the plain native path is tried.
  const QString folder = common::hostpath::resolveCaseInsensitive(common::hostpath::join(hostFolder, QStringLiteral("fonts")));
  QDir dir(folder.isEmpty() ? common::hostpath::toNative(common::hostpath::join(hostFolder, QStringLiteral("fonts"))) : folder);
  // A missing folder gives nullopt, while a folder without matching files gives an empty list.
  // FormCreate() treats the two differently for AutoCAD.
  if (!dir.exists()) return std::nullopt;
  // QDir matches name patterns without regard to case unless told otherwise, so *.ttf also finds
  // ARIAL.TTF.
  return dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// The heading of the shipping-elements specification with a dimension arrow over each column.
class SoeHeading : public QWidget {
 public:
  // titles needs at least kSoeFieldCount entries, because paintEvent() indexes it without a check.
  SoeHeading(const QStringList& titles, QWidget* parent) : QWidget(parent), titles_(titles) { setMinimumSize(760, 110); }
  // The x of column i's left edge and its width, in this widget.
  QRect column(int i) const {
    // Whole-pixel division keeps the columns equal and leaves any remainder blank at the right: at
    // the minimum width of 760, eleven columns are 69 wide and one pixel is left over.
    const int w = width() / kSoeFieldCount;
    return QRect(i * w, 0, w, height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, width(), 22), Qt::AlignCenter, QStringLiteral("СПЕЦИФИКАЦИЯ"));
    p.setFont(font());
    for (int i = 0; i < kSoeFieldCount; ++i) {
      // The top 24 pixels belong to the title. At a height of 110 the column then runs from y 24
      // to 108, with the arrow at 31 and the frame starting at 40.
      const QRect c = column(i).adjusted(0, 24, 0, -1);
      // drawRect strokes one pixel past the given width, so the right side is pulled in by one to
      // stay inside its own column.
      p.drawRect(c.adjusted(0, 16, -1, 0));
      // The dimension arrow over the column.
      const int y = c.top() + 7;
      p.drawLine(c.left() + 2, y, c.right() - 2, y);
      p.drawLine(c.left() + 2, y, c.left() + 6, y - 3);
      p.drawLine(c.left() + 2, y, c.left() + 6, y + 3);
      p.drawLine(c.right() - 2, y, c.right() - 6, y - 3);
      p.drawLine(c.right() - 2, y, c.right() - 6, y + 3);
      p.drawText(c.adjusted(2, 18, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, titles_[i]);
    }
  }

 private:
  QStringList titles_;
};

}  // namespace

// settings is held by reference and must outlive the dialog. Nothing is written to it before
// BcloseClick().
TFrazm::TFrazm(SettingsList& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Размеры спецификаций"));
  auto* layout = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  auto* page = new QWidget(pages);
  pages->addTab(page, QStringLiteral("Сп-ция отправ-ных эл-тов"));
  layout->addWidget(pages);
  auto* column = new QVBoxLayout(page);
  auto* boxes = new QHBoxLayout;
  const QStringList fields = splitSoe(settingValue(settings_, QStringLiteral("soe")));
  for (int i = 0; i < kSoeFieldCount; ++i) {
    Edit[i] = new QLineEdit(fields[i], page);
    // Object names count from 1 while the array counts from 0, so Edit[0] is named Edit1.
    Edit[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    Edit[i]->setAlignment(Qt::AlignCenter);
    boxes->addWidget(Edit[i]);
  }
  column->addLayout(boxes);
  column->addWidget(new SoeHeading({"Марка элемента", "№ детали", "Кол-во т", "Кол-во н", "Сечение", "Длина мм",
                                    "Вес одной детали", "Вес всех шт.", "Вес элемента", "Марка стали", "Примечание"},
                                   page));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Bclose = new QPushButton(QStringLiteral("Закрыть"), this);
  Bcancel = new QPushButton(QStringLiteral("Отмена"), this);
  buttons->addWidget(Bclose);
  buttons->addWidget(Bcancel);
  layout->addLayout(buttons);
  connect(Bclose, &QPushButton::clicked, this, [this] { platform::ui::guarded([this] { BcloseClick(); }); });
  connect(Bcancel, &QPushButton::clicked, this, [this] {
    // Set before reject(), so that a close event reaching closeEvent() afterwards is let through
    // without writing the widths.
    cancelled_ = true;
    reject();
  });
}

QString TFrazm::typedSoe() const {
  QStringList widths;
  for (const QLineEdit* e : Edit) {
    // Stops at the first bad box, so the user is told of one width at a time.
    if (const QString refusal = numberRefusal(QStringLiteral("Размеры спецификаций"), e->text(), kLargestColumnWidth);
        !refusal.isEmpty()) {
      ShowInfo(refusal);
      return {};
    }
    // Dereferenced without a check: this counts on numberRefusal() having turned away text that is
    // no number.
    widths << *typedNumber(e->text());
  }
  return joinSoe(widths);
}

bool TFrazm::BcloseClick() {
  // Joined widths always contain separators, so an empty string can only mean a refusal that
  // typedSoe() has already told.
  const QString soe = typedSoe();
  if (soe.isEmpty()) return false;
  setSettingValue(settings_, QStringLiteral("soe"), soe);
  // Set before accept(), so that a close event caused by accepting does not write the widths a
  // second time.
  written_ = true;
  accept();
  return true;
}

void TFrazm::closeEvent(QCloseEvent* event) {
  // The close box closes as "Закрыть" does; a bad width keeps the window open.
  if (!written_ && !cancelled_) {
    // ok stays false when BcloseClick() does not finish, and the window then stays open.
    bool ok = false;
    platform::ui::guarded([&] { ok = BcloseClick(); });
    if (!ok) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

TFconfig::TFconfig(ProgramState& state, std::function<std::optional<QString>()> acadFolder, QWidget* parent)
    : QDialog(parent), state_(state), edit_(state.settingsList) {
  // acadFolder is used only while the form is built and is not stored. The controls read their
  // start values from edit_ and write their changes back there; BokClick() carries them to state_.
  FormCreate(acadFolder);
}

QCheckBox* TFconfig::flagBox(const QString& caption, const char* key) {
  auto* box = new QCheckBox(caption, this);
  const QString name = QString::fromLatin1(key);
  box->setChecked(edit_.flag(name));
  // clicked comes only from the user, not from setChecked(), so code that sets the box does not
  // change edit_. The key is captured as a QString copy, independent of the caller's pointer.
  connect(box, &QCheckBox::clicked, this, [this, name](bool on) { edit_.setFlag(name, on); });
  return box;
}

QLineEdit* TFconfig::numberBox(const QString& label, const char* key, int largestSize) {
  auto* box = new QLineEdit(edit_.value(QString::fromLatin1(key)), this);
  box->setMaximumWidth(80);
  const QString name = QString::fromLatin1(key);
  // textEdited fires for typing but not for setText(). Text that is no valid number is stored raw,
  // so checkNumbers() judges what the box really shows instead of the last good number.
  connect(box, &QLineEdit::textEdited, this, [this, name](const QString& text) {
    if (!edit_.setNumber(name, text)) edit_.set(name, text);  // kept as typed until it is corrected
  });
  // Only warns: the bad text stays in the box and the user may go on to another one. The refusal
  // that counts is the one in checkNumbers().
  connect(box, &QLineEdit::editingFinished, this, [this, box, label, largestSize] {
    // The box that tells takes the focus away, which finishes the edit once more.
    if (warning_) return;
    const QString refusal = numberRefusal(label, box->text(), largestSize);
    if (refusal.isEmpty()) return;
    warning_ = true;
    platform::ui::guarded([&] { ShowInfo(refusal); });
    warning_ = false;
  });
  return box;
}

void TFconfig::FormCreate(const std::function<std::optional<QString>()>& acadFolder) {
  setWindowTitle(QStringLiteral("Общие настройки (build 150310)"));
  auto* layout = new QVBoxLayout(this);

  auto* format = new QGroupBox(QStringLiteral(" Формат спецификаций "), this);
  auto* formatForm = new QFormLayout(format);
  CBprec1 = new QComboBox(this);
  CBprec1->addItems({"0", "0.1", "0.01", "0.001"});
  // The setting holds the list position, which here equals the number of decimals: 0.01 is stored
  // as 2. Reordering the items would change the meaning of saved settings.
  CBprec1->setCurrentIndex(edit_.value(QStringLiteral("prec1")).toInt());
  CBprec9 = new QComboBox(this);
  CBprec9->addItems({"0", "0.1", "0.01"});
  // Stored as a position like prec1, but the list ends at two decimals.
  CBprec9->setCurrentIndex(edit_.value(QStringLiteral("prec9")).toInt());
  CBflat = new QComboBox(this);
  CBflat->addItems({"_", "-"});
  // Here the text itself is stored, not its position. A value that is neither item gives -1 and
  // leaves the box without a choice, and edit_ keeps the old value until the user picks one.
  CBflat->setCurrentIndex(CBflat->findText(edit_.value(QStringLiteral("flat"))));
  // Stays empty here; it is filled further down, once the font folders have been listed.
  CBfont = new QComboBox(this);
  Esize1 = numberBox(QStringLiteral("Размер шрифта для заголовков"), "FontSize1", kLargestFontSize);
  Esize2 = numberBox(QStringLiteral("Размер шрифта для содержания"), "FontSize2", kLargestFontSize);
  formatForm->addRow(QStringLiteral("Точность отдельных масс"), CBprec1);
  formatForm->addRow(QStringLiteral("Точность общей массы"), CBprec9);
  formatForm->addRow(QStringLiteral("Префикс для пластин"), CBflat);
  formatForm->addRow(QStringLiteral("Шрифт"), CBfont);
  formatForm->addRow(QStringLiteral("Размер шрифта для заголовков"), Esize1);
  formatForm->addRow(QStringLiteral("Размер шрифта для содержания"), Esize2);
  layout->addWidget(format);

  auto* look = new QGroupBox(QStringLiteral(" Оформление "), this);
  auto* lookRow = new QHBoxLayout(look);
  CBhighlight = flagBox(QStringLiteral("Подсветка марок КМД"), "highlight");
  Bhighlight = new QPushButton(QStringLiteral("Цвет"), this);
  SThighlight = new QLabel(this);
  SThighlight->setFixedSize(40, 18);
  // A label does not paint its palette's window colour by itself; without this the colour sample
  // would stay invisible.
  SThighlight->setAutoFillBackground(true);
  // The start colour comes from the parsed settings of the running program, not from the hcolor
  // text in edit_.
  showHighlightColour(colourOfWindowsValue(state_.settings.highlightColour));
  lookRow->addWidget(CBhighlight);
  lookRow->addWidget(Bhighlight);
  lookRow->addWidget(SThighlight);
  lookRow->addStretch();
  layout->addWidget(look);

  auto* data = new QGroupBox(QStringLiteral(" Подготовка данных "), this);
  auto* dataRow = new QHBoxLayout(data);
  ChBprt = flagBox(QStringLiteral("Масса профилей точно"), "prt");
  ChBplt = flagBox(QStringLiteral("Масса пластин точно"), "plt");
  auto* reserve = new QCheckBox(QStringLiteral("Коэффициент запаса в %"), this);
  reserve->setEnabled(false);
  dataRow->addWidget(ChBprt);
  dataRow->addWidget(ChBplt);
  dataRow->addWidget(reserve);
  layout->addWidget(data);

  auto* tsm = new QGroupBox(QStringLiteral(" Техническая спецификация металла "), this);
  auto* tsmRow = new QHBoxLayout(tsm);
  ChBmprole = flagBox(QStringLiteral("Использовать функцию главной детали"), "useMProle");
  tsmRow->addWidget(ChBmprole);
  layout->addWidget(tsm);

  auto* soe = new QGroupBox(QStringLiteral(" Спецификация отправочных элементов "), this);
  auto* soeGrid = new QGridLayout(soe);
  CBaddmweld = flagBox(QStringLiteral("Учитывать массу сварных швов для отправочных элементов:"), "addmweld");
  // No largest size is passed, so the box is checked as a plain number and not as a size to be
  // drawn.
  Eweldproc = numberBox(QStringLiteral("Учитывать массу сварных швов для отправочных элементов"), "weldproc");
  ChBmp1st = flagBox(QStringLiteral("Гл. деталь первая"), "mp1st");
  ChBbeams1st = flagBox(QStringLiteral("Профили первые"), "beams1st");
  ChBsortlength = flagBox(QStringLiteral("по длине"), "sortlength");
  // The key is sortname although the caption speaks of position numbers; sorting by name in the
  // element list has its own key, sortkmname.
  ChBsortpos = flagBox(QStringLiteral("по ном. поз."), "sortname");
  soeGrid->addWidget(CBaddmweld, 0, 0, 1, 2);
  soeGrid->addWidget(Eweldproc, 0, 2);
  soeGrid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 3);
  soeGrid->addWidget(ChBmp1st, 1, 0);
  soeGrid->addWidget(ChBbeams1st, 1, 1);
  soeGrid->addWidget(new QLabel(QStringLiteral("Сортировать:"), this), 2, 0);
  soeGrid->addWidget(ChBsortlength, 2, 1);
  soeGrid->addWidget(ChBsortpos, 2, 2);
  layout->addWidget(soe);

  auto* list = new QGroupBox(QStringLiteral(" Ведомость элементов "), this);
  auto* listRow = new QHBoxLayout(list);
  CBsortkm = flagBox(QStringLiteral("Сортировать по названию"), "sortkmname");
  listRow->addWidget(CBsortkm);
  layout->addWidget(list);

  auto* buttons = new QHBoxLayout;
  Bok = new QPushButton(QStringLiteral("ОК"), this);
  Bcancel = new QPushButton(QStringLiteral("Отмена"), this);
  Busedef = new QPushButton(QStringLiteral("Использовать по умолчанию"), this);
  Button1 = new QPushButton(QStringLiteral(">>"), this);
  Button1->setToolTip(QStringLiteral("Дополнительно"));
  buttons->addWidget(Busedef);
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(Bok);
  buttons->addWidget(Bcancel);
  layout->addLayout(buttons);

  // The boxes that enable others.
  Bhighlight->setEnabled(CBhighlight->isChecked());
  Eweldproc->setEnabled(CBaddmweld->isChecked());
  connect(CBhighlight, &QCheckBox::toggled, Bhighlight, &QWidget::setEnabled);
  connect(CBaddmweld, &QCheckBox::toggled, Eweldproc, &QWidget::setEnabled);

  // Fonts: Windows, AutoCAD's, then the host's own three.
  const QStringList windowsFonts = fontFiles(state_.windowsFolder, QStringLiteral("*.ttf")).value_or(QStringList());
  QString acad;
  QStringList acadFonts;
  // An empty std::function would throw when called, so it is tested first and treated like an
  // AutoCAD that is not there.
  const std::optional<QString> folder = acadFolder ? acadFolder() : std::nullopt;
  const std::optional<QStringList> listed = folder ? fontFiles(*folder, QStringLiteral("*.shx")) : std::nullopt;
  // AutoCAD's fonts count as available once the folder could be listed, even with no .shx file in
  // it. Otherwise acad stays empty and the list is built without them.
  if (listed) {
    acad = *folder;
    acadFonts = *listed;
  } else {
    ShowText(QStringLiteral("Шрифты AutoCAD не доступны"));
  }
  fonts_ = fontEntries(state_.windowsFolder, windowsFonts, acad, acadFonts);
  // Position i in the box must stay the position in fonts_, because the change handler and
  // BokClick() look up the path by it. Do not sort or filter the box alone.
  for (const FontEntry& f : fonts_) CBfont->addItem(f.name);
  // Done before the handler is connected, so a font preselected here does not reach edit_ by
  // itself; BokClick() stores it.
  CBfont->setCurrentIndex(chosenFont(fonts_, edit_.value(QStringLiteral("Font1"))));

  // These handlers are connected after the boxes are filled, so opening the dialog changes nothing
  // in edit_.
  connect(CBprec1, &QComboBox::currentIndexChanged, this, [this](int i) { edit_.set(QStringLiteral("prec1"), QString::number(i)); });
  connect(CBprec9, &QComboBox::currentIndexChanged, this, [this](int i) { edit_.set(QStringLiteral("prec9"), QString::number(i)); });
  connect(CBflat, &QComboBox::currentIndexChanged, this, [this] { edit_.set(QStringLiteral("flat"), CBflat->currentText()); });
  connect(CBfont, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Without a choice the index is -1, which as size_t would reach far outside fonts_.
    if (i >= 0) edit_.set(QStringLiteral("Font1"), fonts_[size_t(i)].path);
  });
  connect(Bhighlight, &QPushButton::clicked, this, [this] {
    // The colour sample's palette serves as the memory of the current choice. Cancelling the
    // colour dialog gives an invalid colour, and everything stays as it was.
    const QColor colour = QColorDialog::getColor(SThighlight->palette().color(QPalette::Window), this);
    if (colour.isValid()) setHighlightColour(colour);
  });
  connect(Bok, &QPushButton::clicked, this, [this] { platform::ui::guarded([this] { BokClick(); }); });
  connect(Bcancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Busedef, &QPushButton::clicked, this, [this] { platform::ui::guarded([this] { BusedefClick(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { platform::ui::guarded([this] { Button1Click(); }); });
}

void TFconfig::showHighlightColour(const QColor& colour) {
  // The palette is copied, changed and set again, since palette() gives read access only; the
  // other colours are kept.
  QPalette palette = SThighlight->palette();
  palette.setColor(QPalette::Window, colour);
  SThighlight->setPalette(palette);
}

void TFconfig::setHighlightColour(const QColor& colour) {
  showHighlightColour(colour);
  // A Windows colour value: 0x00BBGGRR.
  edit_.set(QStringLiteral("hcolor"), QString::number(colour.red() | (colour.green() << 8) | (colour.blue() << 16)));
}

// Gate for both BokClick() and BusedefClick(). It asks edit_, not the boxes, so it relies on
// numberBox() passing on each keystroke, bad ones included.
bool TFconfig::checkNumbers() {
  const QString bad = edit_.firstBadNumber();
  if (bad.isEmpty()) return true;
  ShowInfo(bad);
  return false;
}

bool TFconfig::BokClick() {
  // Covers the font that was preselected and never touched, for which no change signal was
  // handled. With no font chosen, Font1 keeps its value.
  if (CBfont->currentIndex() >= 0) edit_.set(QStringLiteral("Font1"), fonts_[size_t(CBfont->currentIndex())].path);
  // Has to come before ReadSettings(), so that a bad number leaves the running settings untouched
  // and the dialog open.
  if (!checkNumbers()) return false;
  const SettingsList copy = edit_.copy();
  state_.ReadSettings(&copy, QString());
  // The settings hold for this session whatever the database did; what it refused is told.
  if (const QStringList problems = state_.takeProblems(); !problems.isEmpty()) ShowInfo(problems.join(QLatin1Char('\n')));
  // Reached with problems too: they are shown, but they do not keep the dialog open.
  accept();
  return true;
}

bool TFconfig::BusedefClick() {
  if (!checkNumbers()) return false;
  // Writes the values as edited so far, without applying them to state_. The dialog stays open,
  // and the user still decides with the other buttons.
  saveSettingsFile(state_.settingsFile().toStdString(), edit_.copy());
  return true;
}

void TFconfig::Button1Click() {
  // Works directly on the running settings list, not on edit_, so accepted widths hold even when
  // this dialog is cancelled afterwards.
  TFrazm sizes(state_.settingsList, this);
  // The accepted widths are copied into edit_ as well; otherwise a later BokClick() or
  // BusedefClick() would use the old soe still held there.
  if (sizes.exec() == QDialog::Accepted) edit_.set(QStringLiteral("soe"), settingValue(state_.settingsList, QStringLiteral("soe")));
}

}  // namespace tarsel
