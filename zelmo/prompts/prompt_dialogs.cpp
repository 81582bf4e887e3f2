// The prompt record editor and the prompt and caption browser.
#include "zelmo/prompts/prompt_dialogs.h"

#include "common/vb.h"
#include "platform/ui/scrolling_content.h"
#include "platform/ui/ui_services.h"
#include "zelmo/language/twips.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo::prompts {

using language::kTwipsPerPixel;

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;

platform::ui::UiServices& ui() { return platform::ui::current(); }

// The parent is also the context of the connection, so the click function is no longer called once
// the parent is gone.
QPushButton* button(const QString& text, QWidget* parent, const std::function<void()>& onClick) {
  auto* b = new QPushButton(text, parent);
  QObject::connect(b, &QPushButton::clicked, parent, onClick);
  return b;
}

}  // namespace

// All edits stay in the boxes until the dialog was accepted, so on cancel the record is untouched
// and the result is false. The click functions may capture locals by reference because exec()
// returns before those locals end.
bool editPromptRecord(QWidget* parent, PromptRecord& record, const QStringList& further, bool adding,
                      const TextLookup& caption, const TextLookup& message) {
  QDialog dialog(parent);
  dialog.setObjectName("frmChangePrompts");
  dialog.setWindowTitle(caption(adding ? 240 : 241));
  auto* form = new QFormLayout(&dialog);
  // Texts of a sentence or two stay readable while they are edited.
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  dialog.setMinimumWidth(480);
  auto* number = new QLineEdit(adding ? QString() : QString::number(record.number), &dialog);
  // A disabled box still returns its text, so in edit mode the old number is read back from it
  // after OK.
  number->setEnabled(adding);
  auto* text = new QLineEdit(record.text, &dialog);
  auto* note = new QLineEdit(record.note, &dialog);
  form->addRow(caption(216), number);
  form->addRow(caption(217), text);
  form->addRow(caption(218), note);
  QList<QLineEdit*> boxes;
  for (int i = 0; i < further.size(); ++i) {
    // value(i) gives an empty text where the record has fewer entries than there are further
    // columns, as a newly made record may.
    boxes.append(new QLineEdit(record.further.value(i), &dialog));
    form->addRow(further[i], boxes.last());
  }
  auto* buttons = new QHBoxLayout;
  QPushButton* ok = button(caption(61), &dialog, [&] {
    // A number that fails the check brings a message and leaves the dialog open with all typed
    // texts kept.
    if (!isPlainNumber(number->text())) {
      ui().messageBox(message(107), message(108), Buttons::Ok, Icon::Critical);
      return;
    }
    dialog.accept();
  });
  // Enter in one of the boxes then acts as OK and passes through the same number check.
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(button(caption(62), &dialog, [&] { dialog.reject(); }));
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  const auto blank = [](const QString& t) { return t.isEmpty() ? QStringLiteral(" ") : t; };
  record.number = number->text().trimmed().toLongLong();
  record.text = blank(text->text());
  record.note = blank(note->text());
  // Rebuilt from the boxes, so the record ends with exactly one entry for each further column, in
  // column order.
  record.further.clear();
  for (QLineEdit* box : boxes) record.further.append(blank(box->text()));
  return true;
}

// Builds the widgets and connections but reads no rows. The browser stays empty until bind() is
// called or a radio button is switched on, and edit() and add() do nothing before a table exists.
PromptBrowser::PromptBrowser(QString controlStructureConnection, TextLookup caption, TextLookup message, QWidget* parent)
    : QWidget(parent), connection_(std::move(controlStructureConnection)), caption_(std::move(caption)), message_(std::move(message)) {
  setWindowTitle(caption_(38));
  // The browser is laid out never smaller than 6500 by 4000 twips nor than its buttons need;
  // tiled smaller among other windows, it scrolls.
  QWidget* content = platform::ui::scrollingContent(this, QSize(6500, 4000) / kTwipsPerPixel);
  model_ = new QStandardItemModel(this);
  grid_ = newPromptGrid(model_, this);
  auto* where = new QGroupBox(caption_(131), this);
  // Radio buttons with the same parent exclude each other, so switching one on switches the other
  // off and both can send toggled.
  prompts_ = new QRadioButton(caption_(132), where);
  captions_ = new QRadioButton(caption_(133), where);
  auto* whereLayout = new QVBoxLayout(where);
  whereLayout->addWidget(prompts_);
  whereLayout->addWidget(captions_);
  findS_ = new QLineEdit(this);
  findN_ = new QLineEdit(this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(where);
  auto* numberColumn = new QVBoxLayout;
  numberColumn->addWidget(button(caption_(127), this, [this] { findNumber(false); }));
  numberColumn->addWidget(findN_);
  auto* textColumn = new QVBoxLayout;
  auto* textButtons = new QHBoxLayout;
  textButtons->addWidget(button(caption_(125), this, [this] { findText(false); }));
  textButtons->addWidget(button(caption_(126), this, [this] { findText(true); }));
  textColumn->addLayout(textButtons);
  textColumn->addWidget(findS_);
  bottom->addLayout(numberColumn);
  bottom->addLayout(textColumn);
  auto* editColumn = new QVBoxLayout;
  editColumn->addWidget(button(caption_(129), this, [this] { add(); }));
  editColumn->addWidget(button(caption_(130), this, [this] { edit(); }));
  bottom->addLayout(editColumn);
  QPushButton* cancel = button(caption_(62), this, [this] { close(); });
  // A plain QWidget does not close on Escape as a QDialog does, so the shortcut on this button
  // provides it.
  cancel->setShortcut(Qt::Key_Escape);
  bottom->addWidget(cancel, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);

  connect(findS_, &QLineEdit::returnPressed, this, [this] { findText(false); });
  connect(findN_, &QLineEdit::returnPressed, this, [this] { findNumber(false); });
  // A changed search text starts again at the first row; otherwise the next search would go on
  // from a hit of the former text.
  connect(findS_, &QLineEdit::textChanged, this, [this] { textPosition_ = 0; });
  connect(findN_, &QLineEdit::textChanged, this, [this] { numberPosition_ = 0; });
  // Shows the whole number that findNumber really looks for, using the same conversion. The cast
  // drops decimals, so 12.7 becomes 12.
  connect(findN_, &QLineEdit::editingFinished, this, [this] { findN_->setText(QString::number(static_cast<qint64>(common::vb::val(findN_->text())))); });
  // Only the button being switched on binds; without the test the one switched off would load its
  // own kind as well.
  connect(prompts_, &QRadioButton::toggled, this, [this](bool on) { if (on) bind(QStringLiteral("P")); });
  connect(captions_, &QRadioButton::toggled, this, [this](bool on) { if (on) bind(QStringLiteral("C")); });
}

PromptBrowser::~PromptBrowser() = default;

QSize PromptBrowser::sizeHint() const {
  // The scroll area would ask for 36 lines of text in width, too narrow for the buttons in a row:
  // the browser asks for its first size of 7992 by 3192 twips, wider where its buttons or the
  // grid's columns need it.
  const QMargins margins = grid_->parentWidget()->layout()->contentsMargins();
  // The width at which no column is cut off: all header sections, the frame on both sides, the
  // vertical scroll bar and the margins left and right.
  const int columns = grid_->horizontalHeader()->length() + 2 * grid_->frameWidth() +
                      grid_->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
  return QSize(std::max(columns, 7992 / kTwipsPerPixel), 3192 / kTwipsPerPixel + 120)
      .expandedTo(platform::ui::contentLeastSize(this));
}

// Opens the table of a kind, reads its rows, sets the matching radio button and refills the grid.
// When opening or reading fails, the error is shown and the grid keeps the rows it had.
bool PromptBrowser::bind(const QString& kind) {
  try {
    table_ = std::make_unique<PromptTable>(connection_, kind);
    rows_ = table_->rows();
  } catch (const std::exception& e) {
    dbError(QString::fromUtf8(e.what()), 59);
    return false;
  }
  {
    // Without the blocker, checking the button from code would send toggled and call bind() a
    // second time. The other button is not blocked, but its handler ignores being switched off.
    const QSignalBlocker quiet(kind == QLatin1String("P") ? prompts_ : captions_);
    (kind == QLatin1String("P") ? prompts_ : captions_)->setChecked(true);
  }
  refill();
  return true;
}

bool PromptBrowser::reread() { return bind(prompts_->isChecked() ? QStringLiteral("P") : QStringLiteral("C")); }

// The view does not take ownership of the model, so the caller must keep the model alive as long
// as the grid uses it.
QTableView* newPromptGrid(QStandardItemModel* model, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  return grid;
}

void fillPromptGrid(QStandardItemModel& model, const QStringList& further, const QList<PromptRecord>& rows) {
  // clear() removes the headers together with the rows, so the headers are set again on every
  // fill.
  model.clear();
  QStringList headers{QStringLiteral("ErrorNumber"), QStringLiteral("ErrorText"), QStringLiteral("Note")};
  headers += further;
  model.setHorizontalHeaderLabels(headers);
  // The rows are added in list order, so a grid row number is also the index into the list. The
  // browser's edit and find functions rely on this.
  for (const PromptRecord& r : rows) {
    QList<QStandardItem*> cells{new QStandardItem(QString::number(r.number)), new QStandardItem(r.text), new QStandardItem(r.note)};
    for (const QString& f : r.further) cells.append(new QStandardItem(f));
    model.appendRow(cells);
  }
}

// Needs an open table, whose further columns give the headers. Refilling drops the selection,
// which is why edit() and add() call showRow() afterwards.
void PromptBrowser::refill() {
  fillPromptGrid(*model_, table_->further(), rows_);
  grid_->resizeColumnsToContents();
  updateGeometry();  // the size hint follows the columns
}

void PromptBrowser::showRow(int row) {
  grid_->selectRow(row);
  // Selecting scrolls only to a row that was not current yet: the one found again after the
  // user scrolled away must be brought back too.
  grid_->scrollTo(grid_->currentIndex());
}

// Gives -1 when no row is current, as after a refill that was not followed by a selection.
int PromptBrowser::currentRow() const { return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1; }

// Searches from the remembered position when next is true and from the first row otherwise.
void PromptBrowser::findText(bool next) {
  if (!next) textPosition_ = 0;
  const int found = prompts::findText(rows_, findS_->text(), textPosition_);
  if (found < 0) {
    // After a miss the next search begins at the top again, so pressing once more wraps round.
    textPosition_ = 0;
    ui().messageBox(message_(72) + QLatin1Char(' ') + findS_->text() + QLatin1Char(' ') + message_(63), message_(73), Buttons::Ok, Icon::Information);
    return;
  }
  // The position is one past the hit: a hit in row 4 stores 5, so the next search does not find
  // row 4 again.
  textPosition_ = found + 1;
  showRow(found);
}

// Works as findText() does but keeps a position of its own, so the two searches do not disturb
// each other.
void PromptBrowser::findNumber(bool next) {
  if (!next) numberPosition_ = 0;
  // Converted here too, since Enter in the box starts the search before editingFinished has
  // rewritten the text.
  const qint64 number = static_cast<qint64>(common::vb::val(findN_->text()));
  const int found = prompts::findNumber(rows_, number, numberPosition_);
  if (found < 0) {
    numberPosition_ = 0;
    ui().messageBox(message_(74) + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + message_(63), message_(73), Buttons::Ok,
                    Icon::Information);
    return;
  }
  numberPosition_ = found + 1;
  showRow(found);
}

// Works on a copy of the row. The list and the grid take it over only after the table was updated,
// so a failed write leaves them showing the former texts.
void PromptBrowser::edit() {
  const int row = currentRow();
  if (row < 0 || !table_) return;
  PromptRecord record = rows_[row];
  if (!editPromptRecord(this, record, table_->further(), false, caption_, message_)) return;
  try {
    table_->update(record);
    // Told only after the write succeeded, so that listeners reading the texts again find the new
    // ones.
    if (written_) written_();
    // The number cannot change in edit mode, so the record is put back at the same index without
    // reading the table again.
    rows_[row] = record;
    refill();
    showRow(row);
  } catch (const PromptTable::Error& e) {
    dbError(e.message(), 60);
  }
}

// Unlike edit() it reads all rows again after the write, because the place of the new row is
// decided by the order in which the table returns them.
void PromptBrowser::add() {
  if (!table_) return;
  PromptRecord record;
  if (!editPromptRecord(this, record, table_->further(), true, caption_, message_)) return;
  try {
    table_->add(record);
    if (written_) written_();
    rows_ = table_->rows();
    refill();
    // The new row is looked up by its number from the first row on, then selected and scrolled
    // into view.
    showRow(prompts::findNumber(rows_, record.number, 0));
  } catch (const PromptTable::Error& e) {
    // "duplication" only where the number is taken; any other failure says what it was.
    ui().messageBox(e.duplicate() ? message_(75) : QStringLiteral("MirelControlStructure: %1\r\n%2").arg(e.message(), message_(60)),
                    message_(76), Buttons::Ok, Icon::Critical);
  }
}

// The consequence is the number of a message text, put on a second line below the error detail:
// bind() passes 59 and edit() passes 60.
void PromptBrowser::dbError(const QString& detail, int consequence) {
  ui().messageBox(QStringLiteral("MirelControlStructure: %1\r\n%2").arg(detail, message_(consequence)), message_(76), Buttons::Ok, Icon::Critical);
}

}  // namespace zelmo::prompts
