// The designer's caption picker: choose, find, edit and add the captions of dialog pages.
#include "zelmo/designer_ui/caption_picker.h"

#include "platform/ui/ui_services.h"
#include "zelmo/designer_ui/picker_position.h"
#include "zelmo/language/host_databases.h"
#include "zelmo/language/twips.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zelmo::designer_ui {
namespace {

using namespace Qt::StringLiterals;
using platform::ui::Buttons;
using platform::ui::Icon;
using prompts::PromptRecord;
using prompts::PromptTable;

using language::kTwipsPerPixel;
// Shows the captions in a grid and lets the user pick one number. The rows are loaded into rows_
// and the grid together, and a grid row serves as an index into rows_, so both must be refilled
// together through reload. Clicks, searches and saved edits all reach chooseRow, which selects the
// row and makes it the result; Hide Page sets the result without a row. pickCaption hands that
// result out only when the dialog is accepted.
const QString kCaptions = u"C"_s;

platform::ui::UiServices& ui() { return platform::ui::current(); }

// A search text that is a whole number written plainly ("12", not "012" or "12 a").
std::optional<qint64> plainNumber(const QString& text) {
  // A number too large for 64 bits fails here and is then searched for as text, like "012" or
  // "+5".
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  return ok && QString::number(n) == text ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

QString promptCaption(const CaptionContext& context, int number) {
  // The hidden page is answered before the database is opened, so its text is there even when the
  // captions cannot be read.
  if (number == kHiddenPageCaption) return context.message(113);
  try {
    return PromptTable(context.controlStructureConnection, kCaptions).textOf(number);
  } catch (const std::exception&) {
    return {};  // an unreadable caption shows as none; the picker says why when opened
  }
}

// The context is kept by reference, so it must outlive the picker.
CaptionPicker::CaptionPicker(const CaptionContext& context, int currentNumber, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), context_(context) {
  setWindowTitle(context.caption(210));
  resize(8310 / kTwipsPerPixel, 3330 / kTwipsPerPixel);
  model_ = new QStandardItemModel(this);
  grid_ = prompts::newPromptGrid(model_, this);
  result_ = new QLineEdit(this);
  result_->setReadOnly(true);
  result_->setFixedWidth(7 * fontMetrics().averageCharWidth() + 8);
  find_ = new QLineEdit(this);

  auto* row = new QHBoxLayout;
  // Each call also appends to the row, so the order of the calls below is the order on screen.
  const auto button = [&](int caption, const std::function<void()>& onClick) {
    auto* b = new QPushButton(context.caption(caption), this);
    // Buttons in a dialog are auto-default otherwise, and Enter in the find box would press one of
    // them as well as search.
    b->setAutoDefault(false);
    // Eight controls share one row of a small window: each button as wide as its text.
    b->setFixedWidth(std::max(48, b->fontMetrics().horizontalAdvance(b->text()) + 20));
    connect(b, &QPushButton::clicked, this, onClick);
    row->addWidget(b);
    return b;
  };
  row->addWidget(result_);
  button(61, [this] { accept(); });
  button(211, [this] { hidePage(); });
  button(212, [this] { find(false); });
  row->addWidget(find_, 1);
  button(213, [this] { find(true); });
  button(130, [this] { edit(); });
  button(129, [this] { add(); });
  button(62, [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(row);

  connect(find_, &QLineEdit::returnPressed, this, [this] { find(false); });
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });

  // The load needs the model and grid built above. When it fails the picker stays open with an
  // empty grid and nothing preselected.
  if (!reload()) return;
  // The picker preselects the first caption for an item without one; only OK takes it.
  if (currentNumber == 0 && !rows_.isEmpty()) currentNumber = int(rows_.front().number);
  find_->setText(QString::number(currentNumber));
  // The result is set before the search, so a current number that has no row any more stays the
  // result after the search reports it missing.
  showResult(currentNumber, promptCaption(context_, currentNumber));
  // The hidden page, -1, has no row to look for.
  if (currentNumber >= 0) find(false);
}

CaptionPicker::~CaptionPicker() = default;

bool CaptionPicker::reload() {
  try {
    if (!table_) table_ = std::make_unique<PromptTable>(context_.controlStructureConnection, kCaptions);
    // If the read throws, rows_ keeps its former content and the grid is not touched, so the two
    // still agree.
    rows_ = table_->rows();
  } catch (const std::exception& e) {
    ui().messageBox(u"DB : %1\r\n%2\r\n%3"_s.arg(db_names::kControlStructure, QString::fromUtf8(e.what()), context_.message(61)),
                    context_.message(48), Buttons::Ok, Icon::Critical);
    return false;
  }
  prompts::fillPromptGrid(*model_, table_->further(), rows_);
  grid_->resizeColumnsToContents();
  return true;
}

void CaptionPicker::showResult(int number, const QString& text) {
  resultNumber_ = number;
  resultText_ = text;
  result_->setText(QString::number(number));
}

int CaptionPicker::rowOf(qint64 number) const { return prompts::findNumber(rows_, number, 0); }

void CaptionPicker::chooseRow(int row) {
  // Callers pass the negative index of a failed search straight in; the former selection and
  // result then stay.
  if (row < 0 || row >= rows_.size()) return;
  grid_->selectRow(row);
  showResult(int(rows_[row].number), rows_[row].text);
}

void CaptionPicker::find(bool next) {
  const QString wanted = find_->text().trimmed();
  if (wanted.isEmpty()) return;
  int found = -1;
  // A plain number is looked up as a caption number, always over all rows: next and the stored
  // search position play no part.
  if (const std::optional<qint64> number = plainNumber(wanted)) {
    found = rowOf(*number);
    if (found < 0)
      ui().messageBox(context_.message(74) + u' ' + wanted + u' ' + context_.message(63), context_.message(73), Buttons::Ok,
                      Icon::Information);
  } else {
    found = prompts::findText(rows_, wanted, next ? searchPosition_ : 0);
    if (found < 0)
      ui().messageBox(context_.message(72) + u' ' + wanted + u' ' + context_.message(63), context_.message(73), Buttons::Ok,
                      Icon::Information);
    // A hit in row 4 lets the next search start at row 5. A miss gives -1 + 1 = 0, so the next one
    // starts again from the top.
    searchPosition_ = found + 1;
  }
  chooseRow(found);
}

// The grid selection stays where it is; only the result changes.
void CaptionPicker::hidePage() { showResult(kHiddenPageCaption, context_.message(113)); }

void CaptionPicker::edit() {
  const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
  if (row < 0 || row >= rows_.size() || !table_) return;
  // The editor works on a copy, so cancelling or a failed save leaves rows_ as it was.
  PromptRecord record = rows_[row];
  if (!prompts::editPromptRecord(this, record, table_->further(), false, context_.caption, context_.message)) return;
  try {
    table_->update(record);
  } catch (const PromptTable::Error& e) {
    // The database that failed is the one of the captions.
    ui().messageBox(u"DB : %1\r\n%2\r\n%3"_s.arg(db_names::kControlStructure, e.message(), context_.message(60)),
                    context_.message(48), Buttons::Ok, Icon::Critical);
    return;
  }
  // The reload replaces rows_, so the record is found again by number instead of by its old row.
  // Choosing it also makes the edited caption the result.
  if (reload()) chooseRow(rowOf(record.number));
}

void CaptionPicker::add() {
  if (!table_) return;
  PromptRecord record;
  if (!prompts::editPromptRecord(this, record, table_->further(), true, context_.caption, context_.message)) return;
  try {
    table_->add(record);  // every column the user typed, the further ones too
  } catch (const PromptTable::Error& e) {
    // A number already taken gets its own message; other failures show the database text.
    ui().messageBox(e.duplicate() ? context_.message(75)
                                  : u"DB : %1\r\n%2\r\n%3"_s.arg(db_names::kControlStructure, e.message(), context_.message(60)),
                    context_.message(76), Buttons::Ok, Icon::Critical);
    return;
  }
  // The new caption is selected wherever the reload puts it and becomes the result.
  if (reload()) chooseRow(rowOf(record.number));
}

std::optional<int> pickCaption(QWidget* parent, const CaptionContext& context, int currentNumber) {
  CaptionPicker picker(context, currentNumber, parent);
  if (execRememberingPosition(picker, u"DesignCaption"_s, context.settings) != QDialog::Accepted) return std::nullopt;
  // This can be -1 for a hidden page, which callers must tell apart from the nullopt of a
  // cancelled dialog.
  return picker.resultNumber();
}

}  // namespace zelmo::designer_ui
