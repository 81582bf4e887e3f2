// The auto-marking dialog.
#include "tarsel/edit/auto_marking_dialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "tarsel/edit/record_table_model.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/pick_list_delegate.h"
#include "tarsel/model/program_state.h"
#include "tarsel/model/text_limits.h"

namespace tarsel {

namespace {

// Lookup columns edit with a pick list of their names.
class PickDelegate : public PickListDelegate {
 public:
  // The delegate borrows the model and does not own it. Both go with the dialog: the model is its
  // child, the delegate a child of the grid in it.
  PickDelegate(RecordTableModel* model, QObject* parent) : PickListDelegate(parent), model_(model) {}

 protected:
  // The list is read from the model's column at each call. Only the role column has names filled
  // in, so the other columns of the prefix table give an empty list.
  QStringList pickList(const QModelIndex& index) const override { return model_->column(index.column()).pickNames; }

 private:
  RecordTableModel* model_;
};

QRadioButton* radio(const QString& caption, QWidget* parent) { return new QRadioButton(caption, parent); }

}  // namespace

// The widgets get their starting state before the signals are connected, so no handler runs while
// the dialog is half built. The prefix table is opened here as well, because the length check
// below reads the declared lengths from the same connection.
TFautomnew::TFautomnew(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("Fautomnew"));
  setWindowTitle(QStringLiteral("Автомаркировка марок КМД и КМ"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  ToolButton1 = bar->addAction(QStringLiteral("Добавить"));
  ToolButton2 = bar->addAction(QStringLiteral("Удалить"));
  layout->addWidget(bar);

  RecordColumn role{QStringLiteral("FUNC"), QStringLiteral("Функция главной детали")};
  // A line is "key=name", cut at its first "=": "a=b=c" gives the key "a" and the name "b=c". A
  // line without "=" is a key with an empty name, so the two lists stay parallel.
  for (const QString& line : state_.RoleNames) {
    role.pickKeys << line.section(QLatin1Char('='), 0, 0);
    role.pickNames << line.section(QLatin1Char('='), 1);
  }
  // The order matters: column 1, the role, is addressed by number when it is stretched and when a
  // new row gets the cursor.
  prefixes_ = new RecordTableModel({{QStringLiteral("USE"), QStringLiteral("Вкл"), true},
                                    role,
                                    {QStringLiteral("PREFIX"), QStringLiteral(" ПрефиксКМД")},
                                    {QStringLiteral("PREFIXkm"), QStringLiteral("ПрефиксКМ")}},
                                   this);
  prefixes_->setEditable(true);
  // funcpref on a connection of its own.
  own_ = std::make_unique<platform::db::Connection>(state_.Zs56->ownConnection());
  // ToolButton1Click takes the next key from the last row, so the rows must come sorted by key.
  prefixes_->open(*own_, QStringLiteral("SELECT * FROM funcpref ORDER BY key, rowid"));
  // A prefix longer than its column would be cut in the table and cut the marks' numbers off.
  prefixes_->validate = [this, lengths = declaredTextLengths(*own_, QStringLiteral("funcpref"))](
                            int, const QString& field, const QVariant& value) {
    const QString text = value.toString();
    // Spaces alone count as empty here. PREFIXkm is not held to this and may be cleared.
    if (field == QLatin1String("PREFIX") && text.trimmed().isEmpty())
      return QStringLiteral("Префикс не может быть пустым");
    // The lengths are looked up by upper-case name, so PREFIXkm is found as PREFIXKM. They are
    // captured once, when the table is opened.
    const int limit = lengths.value(field.toUpper());
    // An empty answer accepts the value. A column without a declared length yields 0 and has no
    // limit; with a limit of 10, ten characters pass and eleven are refused.
    if (limit <= 0 || text.size() <= limit) return QString();
    return overlongTextMessage(prefixes_->column(prefixes_->columnOf(field)).caption.trimmed(), limit, text) +
           QStringLiteral("\nИзменение не сохранено.");
  };
  connect(prefixes_, &RecordTableModel::refused, this, [](const QString& message) { ShowInfo(message); });
  dxDBGrid1 = new QTableView(this);
  dxDBGrid1->setModel(prefixes_);
  dxDBGrid1->setItemDelegate(new PickDelegate(prefixes_, dxDBGrid1));
  dxDBGrid1->verticalHeader()->hide();
  dxDBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  dxDBGrid1->setMinimumSize(520, 220);
  layout->addWidget(dxDBGrid1);

  auto* options = new QGridLayout;
  CBkmd = new QCheckBox(QStringLiteral("Марки КМД"), this);
  CBkm = new QCheckBox(QStringLiteral("Марки КМ"), this);
  RBkmdvorek = radio(QStringLiteral("Префикс ЛУМеталл"), this);
  RBkmdvlk = radio(QStringLiteral("Префикс Kelvian"), this);
  RBkmvorek = radio(QStringLiteral("Префикс ЛУМеталл"), this);
  RBkmvlk = radio(QStringLiteral("Префикс Kelvian"), this);
  // All four radio buttons have the dialog as parent and would form one exclusive set. A group for
  // each kind lets КМД and КМ have a choice of their own.
  for (auto pair : {std::pair{RBkmdvorek, RBkmdvlk}, std::pair{RBkmvorek, RBkmvlk}}) {
    auto* group = new QButtonGroup(this);
    group->addButton(pair.first);
    group->addButton(pair.second);
  }
  (state_.settings.kmdPrac ? RBkmdvorek : RBkmdvlk)->setChecked(true);
  (state_.settings.kmPrac ? RBkmvorek : RBkmvlk)->setChecked(true);
  // The handlers of both boxes are connected further down, so the КМ buttons have to be disabled
  // by hand to match the unticked box.
  CBkmd->setChecked(true);
  CBkm->setChecked(false);
  RBkmvorek->setEnabled(false);
  RBkmvlk->setEnabled(false);
  options->addWidget(CBkmd, 0, 0);
  options->addWidget(RBkmdvorek, 0, 1);
  options->addWidget(RBkmdvlk, 0, 2);
  options->addWidget(CBkm, 1, 0);
  options->addWidget(RBkmvorek, 1, 1);
  options->addWidget(RBkmvlk, 1, 2);
  CBmarkform = new QComboBox(this);
  // The caption itself is the value: options() passes the chosen text to digitsOfFormat(), so a
  // changed caption must still be readable there.
  CBmarkform->addItems({"К1", "К01", "К001", "К0001", "К00001"});
  CBmarkform->setCurrentIndex(0);
  options->addWidget(new QLabel(QStringLiteral("Формат"), this), 2, 0);
  options->addWidget(CBmarkform, 2, 1);
  CheckBox3 = new QCheckBox(QStringLiteral("Использ. номера гл. деталей"), this);
  CBkeep = new QCheckBox(QStringLiteral("Сохранять текущие названия"), this);
  CBkeep->setChecked(true);
  options->addWidget(CheckBox3, 3, 0, 1, 3);
  options->addWidget(CBkeep, 4, 0, 1, 3);
  layout->addLayout(options);

  auto* choice = new QGroupBox(QStringLiteral(" Выбор "), this);
  auto* choiceLayout = new QVBoxLayout(choice);
  auto* all = radio(QStringLiteral("Все марки"), choice);
  all->setChecked(true);
  choiceLayout->addWidget(all);
  for (const char* caption : {"Все видимые марки", "Выделенные марки"}) {
    auto* r = radio(QString::fromUtf8(caption), choice);
    r->setEnabled(false);
    choiceLayout->addWidget(r);
  }
  layout->addWidget(choice);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // At least one kind stays ticked; each kind's radio buttons follow its box.
  connect(CBkmd, &QCheckBox::toggled, this, [this](bool on) {
    RBkmdvorek->setEnabled(on);
    RBkmdvlk->setEnabled(on);
    // Ticking the other box runs its handler, which enables its radio buttons. It ends there: a
    // box that gets ticked changes no other box, and setting one already ticked sends no signal.
    if (!on) CBkm->setChecked(true);
  });
  connect(CBkm, &QCheckBox::toggled, this, [this](bool on) {
    RBkmvorek->setEnabled(on);
    RBkmvlk->setEnabled(on);
    if (!on) CBkmd->setChecked(true);
  });
  connect(CBkeep, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) {
      // Only a run that does not keep the current names offers this entry. Inserted in front, it
      // moves the chosen format down by one place and leaves it chosen.
      CBmarkform->insertItem(0, QStringLiteral("авто"));
    } else if (CBmarkform->itemText(0) == QStringLiteral("авто")) {
      // This has to be read before the removal, which shifts the index. If К01 is chosen it goes
      // from 2 back to 1; if the removed entry was chosen, the choice falls to К1.
      const bool wasChosen = CBmarkform->currentIndex() == 0;
      CBmarkform->removeItem(0);
      if (wasChosen || CBmarkform->currentIndex() < 0) CBmarkform->setCurrentIndex(0);
    }
  });
  connect(ToolButton1, &QAction::triggered, this, [this] { platform::ui::guarded([this] { ToolButton1Click(); }); });
  connect(ToolButton2, &QAction::triggered, this, [this] { platform::ui::guarded([this] { ToolButton2Click(); }); });
}

// The connection is a member and is destroyed before the child objects, the model among them.
// Closing the model here releases its table while the connection still exists.
TFautomnew::~TFautomnew() {
  prefixes_->close();
}

// The new key is one above that of the last row, for example 8 after 7, and 1 in an empty table.
// The "?" fills PREFIX, which may not be empty, until the user types a prefix.
void TFautomnew::ToolButton1Click() {
  const int last = prefixes_->rowCount() - 1;
  const int key = last >= 0 ? prefixes_->value(last, QStringLiteral("key")).toInt() + 1 : 1;
  const int row = prefixes_->appendRow({{QStringLiteral("key"), key},
                                        {QStringLiteral("USE"), true},
                                        {QStringLiteral("PREFIX"), QStringLiteral("?")},
                                        {QStringLiteral("PREFIXkm"), QStringLiteral("?")}});
  // The new row has no role yet, so the cursor goes to the role column.
  dxDBGrid1->setCurrentIndex(prefixes_->index(row, 1));
}

// The row is deleted without a question; with no current row the click does nothing.
void TFautomnew::ToolButton2Click() {
  const QModelIndex current = dxDBGrid1->currentIndex();
  if (current.isValid()) prefixes_->deleteRow(current.row());
}

MarkingOptions TFautomnew::options() const {
  MarkingOptions o;
  o.keep = CBkeep->isChecked();
  o.digits = digitsOfFormat(CBmarkform->currentText());
  // The tick decides first, then the radio buttons. Testing one button of the pair is enough,
  // because the group keeps exactly one of them down.
  o.kmd = !CBkmd->isChecked() ? MarkingSource::Off
          : RBkmdvorek->isChecked() ? MarkingSource::OwnPrefixes
                                    : MarkingSource::HostNumbers;
  o.km = !CBkm->isChecked() ? MarkingSource::Off : RBkmvorek->isChecked() ? MarkingSource::OwnPrefixes : MarkingSource::HostNumbers;
  // The radio choice is reported even for an unticked kind: with КМ unticked and RBkmvorek down,
  // km is Off and kmOwnPrefixesChosen is still true.
  o.kmdOwnPrefixesChosen = RBkmdvorek->isChecked();
  o.kmOwnPrefixesChosen = RBkmvorek->isChecked();
  return o;
}

// Kept apart from MarkingOptions because runAutoMarking() takes it as an argument of its own.
bool TFautomnew::useMainPartNumbers() const { return CheckBox3->isChecked(); }

}  // namespace tarsel
