// The catalogue window over own tables matgost and main.
#include "tarsel/edit/catalogue_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "tarsel/edit/record_table_model.h"
#include "tarsel/edit/user_profiles.h"
#include "tarsel/edit/user_profiles_dialog.h"
#include "tarsel/link/profile_catalogue.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/program_state.h"

namespace tarsel {

namespace {

// Shared by the class columns, the profile columns and the column numbers below, which must all
// agree on it.
constexpr int kGradeCount = 10;

// FULL_NAME has to stay first: the class picture and the width fitted to the contents are tied to
// column 0. The grades are MATER1 to MATER10.
std::vector<RecordColumn> classColumns() {
  std::vector<RecordColumn> c = {{QStringLiteral("FULL_NAME"), QStringLiteral("Классы профилей")}};
  for (int i = 1; i <= kGradeCount; ++i) c.push_back({QStringLiteral("MATER%1").arg(i), QStringLiteral("Материал%1").arg(i)});
  c.push_back({QStringLiteral("GOST_STEEL"), QStringLiteral("ГОСТ стали")});
  c.push_back({QStringLiteral("INDEX"), QStringLiteral("Порядок")});
  return c;
}

// Columns of the profiles grid: the two flags and the name, the grades, the catalogue figures.
enum ProfileColumn { kUse, kSelected, kShortName, kFirstGrade, kArea = kFirstGrade + kGradeCount, kMass, kPerimeter };

// The order must match ProfileColumn: flags 0 and 1, name 2, grades 3 to 12, area 13, mass 14,
// perimeter 15. A column put in between shifts the numbers used for hiding and applying.
std::vector<RecordColumn> profileColumns() {
  std::vector<RecordColumn> c = {{QStringLiteral("USE"), QStringLiteral("СС"), true},
                                 {QStringLiteral("USEUSE"), QStringLiteral("ВП"), true},
                                 {QStringLiteral("SHORTNAME"), QStringLiteral("Профили")}};
  // Grade captions start empty because they depend on the class; DataSource1DataChange() fills
  // them in.
  for (int i = 0; i < kGradeCount; ++i) c.push_back({gradeField(i), QString(), true});
  c.push_back({QStringLiteral("SEC_AREA"), QStringLiteral("Площ. сеч., мм2")});
  c.push_back({QStringLiteral("MASSA1M"), QStringLiteral("Масса 1 м, кг")});
  c.push_back({QStringLiteral("PERIM"), QStringLiteral("Периметр, мм")});
  return c;
}

// The eleven class pictures: a sign of the section drawn small.
QPixmap classPicture(int index) {
  static const char* const signs[] = {"I", "L", "L", "[", "●", "■", "▬", "U", "◫", "≡", "P"};
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::white);
  // A class without a picture arrives as -1 and gets a plain white square. The upper bound matches
  // the eleven signs.
  if (index < 0 || index > 10) return pixmap;
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setBold(true);
  // Pictures 1 and 2 share the sign "L"; the smaller size tells them apart.
  font.setPixelSize(index == 2 ? 10 : 13);
  painter.setFont(font);
  painter.setPen(index == 7 ? QColor(0, 110, 0) : QColor(0, 0, 140));
  painter.drawText(pixmap.rect().adjusted(index == 9 ? 0 : 1, 0, 0, 0), Qt::AlignCenter, QString::fromUtf8(signs[index]));
  return pixmap;
}

// Whole rows are highlighted, yet the current index still holds the clicked column, from which
// ToolButton2Click() learns the grade.
QTableView* gridView(QWidget* parent, QAbstractItemModel* model) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  view->verticalHeader()->setDefaultSectionSize(20);
  view->verticalHeader()->hide();
  return view;
}

QAction* checkButton(QToolBar* bar, const QString& caption, bool down) {
  QAction* a = bar->addAction(caption);
  a->setCheckable(true);
  a->setChecked(down);
  return a;
}

}  // namespace

TFprofmat::TFprofmat(ProgramState& state, QWidget* parent)
    : QDialog(parent),
      state_(state),
      classes_(new RecordTableModel(classColumns(), this)),
      profiles_(new RecordTableModel(profileColumns(), this)) {
  setObjectName(QStringLiteral("Fprofmat"));
  setWindowTitle(QStringLiteral("_Профили и материалы"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  resize(1200, 640);
  // closeEvent() reads this mode, so a value of 1 has to be set after the window is constructed;
  // one set earlier is lost here.
  state_.CatalogueMode = 0;

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolButton2 = bar->addAction(QStringLiteral("Применить"));
  TBss = checkButton(bar, QStringLiteral("Сокращенный сортамент"), true);
  TBcs = checkButton(bar, QStringLiteral("Выбранные профили"), false);
  TBedit = checkButton(bar, QStringLiteral("Редактирование"), false);
  TBusprof = bar->addAction(QStringLiteral("Добавить/обновить профили пользователя"));
  TBDelUsProf = bar->addAction(QStringLiteral("Удалить профиль пользователя"));
  ToolButton2->setEnabled(false);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  dxDBGrid2 = gridView(splitter, classes_);
  dxDBGrid1 = gridView(splitter, profiles_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter);

  // Only the first column has a picture. It is worked out from the row's own pict and KEY, so it
  // follows a reload without further steps.
  classes_->decoration = [this](int row, int column) -> QVariant {
    if (column != 0) return {};
    return classPicture(classPictureIndex(classes_->text(row, QStringLiteral("pict")), classes_->text(row, QStringLiteral("KEY"))));
  };
  for (RecordTableModel* model : {classes_, profiles_})
    connect(model, &RecordTableModel::refused, this, [](const QString& message) { ShowInfo(message); });
  // Makes a slot out of a member function and runs it under guarded(). The returned lambda holds
  // its own copies of this and step, so it stays valid after the constructor ends, and it takes no
  // signal arguments.
  const auto guardedSlot = [this](void (TFprofmat::*step)()) {
    return [this, step] { platform::ui::guarded([this, step] { (this->*step)(); }); };
  };
  // Connected to triggered, which comes from a user's click and not from setChecked(). Code that
  // changes these buttons has to call FilterProfiles() itself.
  connect(TBss, &QAction::triggered, this, guardedSlot(&TFprofmat::FilterProfiles));
  connect(TBcs, &QAction::triggered, this, guardedSlot(&TFprofmat::FilterProfiles));
  connect(TBedit, &QAction::triggered, this, guardedSlot(&TFprofmat::TBeditClick));
  connect(ToolButton2, &QAction::triggered, this, guardedSlot(&TFprofmat::ToolButton2Click));
  connect(TBDelUsProf, &QAction::triggered, this, guardedSlot(&TFprofmat::TBDelUsProfClick));
  connect(TBusprof, &QAction::triggered, this, guardedSlot(&TFprofmat::TBusprofClick));
  connect(dxDBGrid1, &QTableView::doubleClicked, this, [this] {
    // In edit mode a double click opens the cell's editor and must not apply the profile as well.
    if (!TBedit->isChecked()) platform::ui::guarded([this] { ToolButton2Click(); });
  });
  loadClasses();
  connect(dxDBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          guardedSlot(&TFprofmat::DataSource1DataChange));
  // With a state of 0 or less, DataSource1DataChange() and FilterProfiles() return at once. Set
  // after the classes are loaded, so nothing is filtered before there is a class list.
  catalogueState_ = 1;
  showEditColumns();
}

TFprofmat::~TFprofmat() = default;

int TFprofmat::classCount() const { return classes_->rowCount(); }
int TFprofmat::profileCount() const { return profiles_->rowCount(); }

// Call this before LocateProfile(), which enables the apply button only when a grid is set. The
// grid is borrowed and must outlive its use here.
void TFprofmat::setApplyTarget(GridModel* grid, int row) {
  grid_ = grid;
  gridRow_ = row;
}

void TFprofmat::loadClasses() {
  if (!state_.ADOCmdb) return;
  classes_->open(*state_.ADOCmdb, QStringLiteral("SELECT * FROM matgost ORDER BY \"INDEX\", rowid"));
  dxDBGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

QString TFprofmat::currentClassKey() const {
  const QModelIndex current = dxDBGrid2->currentIndex();
  return current.isValid() ? classes_->text(current.row(), QStringLiteral("KEY")) : QString();
}

// Setting the current index signals only a change of row. The direct call also refreshes the
// profiles when the same row number is chosen again, as after a reload. A row out of range is
// ignored.
void TFprofmat::selectClass(int row) {
  if (row < 0 || row >= classes_->rowCount()) return;
  dxDBGrid2->setCurrentIndex(classes_->index(row, 0));
  DataSource1DataChange();
}

// A row of -1, a failed search, leaves the cursor where it is. Without a field the name column is
// taken, and a negative column falls back to column 0.
void TFprofmat::selectProfile(int row, const QString& field) {
  if (row < 0 || row >= profiles_->rowCount()) return;
  const int column = field.isEmpty() ? kShortName : profiles_->columnOf(field);
  dxDBGrid1->setCurrentIndex(profiles_->index(row, std::max(column, 0)));
}

// The apply button is switched off first, so each early return leaves it off. Returns 0 when the
// class was found, 1 for an empty profile or no class, and 3 for a class not in the list.
int TFprofmat::LocateProfile(const QString& classKey, const QString& profile, int count) {
  ToolButton2->setEnabled(false);
  if (profile.isEmpty()) {
    if (dxDBGrid2->currentIndex().isValid()) DataSource1DataChange();
    else selectClass(0);
    catalogueState_ = 2;
    return 1;
  }
  // Kept beyond this call: ToolButton2Click() compares with its row profile and puts its count
  // back in front.
  located_ = splitRowProfile(classKey, profile, count);
  if (located_.result != 0) return located_.result;
  const int classRow = classes_->findRow(QStringLiteral("KEY"), located_.classKey);
  if (classRow < 0) return located_.result = 3;
  selectClass(classRow);
  ToolButton2->setEnabled(grid_ != nullptr);
  // A located profile outside the shown assortment makes it visible.
  platform::db::Recordset found(*state_.ADOCmdb,
                                QStringLiteral("SELECT USE, USEUSE FROM main WHERE ulower(SHORTNAME) = ulower(?) AND "
                                               "ulower(KEYMATER) = ulower(?)"),
                                {located_.shortName, located_.classKey});
  if (!found.eof()) {
    // A zero flag means the pressed button would hide the profile, so just that button is
    // released. No filtering follows from setChecked(), hence the call further down.
    if (found.value(QStringLiteral("USE")).toInt() == 0) TBss->setChecked(false);
    if (found.value(QStringLiteral("USEUSE")).toInt() == 0) TBcs->setChecked(false);
  }
  catalogueState_ = 2;
  FilterProfiles();
  // The search comes after the filter has taken up the new button states. A class without this
  // profile still counts as located: the failed search moves no cursor and 0 is returned.
  selectProfile(profiles_->findRow(QStringLiteral("SHORTNAME"), located_.shortName));
  return 0;
}

void TFprofmat::DataSource1DataChange() {
  if (catalogueState_ <= 0) return;
  const QModelIndex current = dxDBGrid2->currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  for (int i = 0; i < kGradeCount; ++i) {
    const QString grade = classes_->text(row, QStringLiteral("MATER%1").arg(i + 1));
    // The caption is more than a title: ToolButton2Click() reads the grade's name back from it. A
    // class with fewer grades has the remaining columns hidden.
    profiles_->setCaption(kFirstGrade + i, grade);
    dxDBGrid1->setColumnHidden(kFirstGrade + i, grade.isEmpty());
  }
  // Plate classes begin with "_" and give their mass by area; the others give it by length.
  profiles_->setCaption(kMass, currentClassKey().startsWith(QLatin1Char('_')) ? QStringLiteral("Масса 1 м2, кг")
                                                                               : QStringLiteral("Масса 1 м, кг"));
  FilterProfiles();
}

void TFprofmat::FilterProfiles() {
  if (catalogueState_ <= 0 || !state_.ADOCmdb) return;
  const QString key = currentClassKey();
  // The table is opened on first use and again after a close(), which is how the callers force a
  // fresh read. Changing class or button only changes the filter.
  if (!profiles_->table()) {
    profiles_->open(*state_.ADOCmdb, QStringLiteral("SELECT * FROM main ORDER BY key"));
    dxDBGrid1->horizontalHeader()->setSectionResizeMode(kShortName, QHeaderView::ResizeToContents);
  }
  const bool shortened = TBss->isChecked(), selected = TBcs->isChecked();
  const QString folded = platform::db::foldCase(key);
  // The values are captured by copy because the model keeps the filter after this call. With both
  // buttons down a profile needs both flags nonzero; with both up the class alone decides,
  // ignoring case.
  profiles_->setFilter([=](const platform::db::Recordset& r) {
    return platform::db::foldCase(r.text(QStringLiteral("KEYMATER"))) == folded &&
           (!shortened || r.value(QStringLiteral("USE")).toInt() != 0) &&
           (!selected || r.value(QStringLiteral("USEUSE")).toInt() != 0);
  });
}

void TFprofmat::showEditColumns() {
  const bool editing = TBedit->isChecked();
  // Grade columns are left out here, since their visibility depends on the class.
  for (int c : {int(kUse), int(kSelected), int(kArea), int(kMass), int(kPerimeter)}) dxDBGrid1->setColumnHidden(c, !editing);
  classes_->setEditable(editing);
  profiles_->setEditable(editing);
}

void TFprofmat::TBeditClick() {
  if (!TBedit->isChecked()) {
    if (QWidget* editor = dxDBGrid1->indexWidget(dxDBGrid1->currentIndex())) editor->close();
    dxDBGrid1->setCurrentIndex(dxDBGrid1->currentIndex());  // commits a pending edit
  }
  showEditColumns();
  if (!TBedit->isChecked()) {
    // The row number is taken before the close, which drops the rows. Reading again lets edited
    // flags count in the filter; the cursor returns by number, so it may stand on another profile
    // if the edited one is now filtered out.
    const int profileRow = dxDBGrid1->currentIndex().row();
    profiles_->close();
    FilterProfiles();
    selectProfile(profileRow);
  }
}

void TFprofmat::ToolButton2Click() {
  // A double click calls this directly, past the disabled button, so the button's state is tested
  // again here.
  if (!ToolButton2->isEnabled() || !grid_ || gridRow_ < 0) return;
  const QModelIndex cell = dxDBGrid1->currentIndex();
  // The clicked cell chooses profile and grade together, so it must lie in one of the grade
  // columns, 3 to 12.
  if (!cell.isValid() || cell.column() < kFirstGrade || cell.column() >= kFirstGrade + kGradeCount) return;
  const int row = cell.row();
  // A zero in the cell means this profile is not marked for that grade, and nothing is applied.
  if (profiles_->value(row, profiles_->column(cell.column()).field).toInt() == 0) return;
  const QString grade = profiles_->column(cell.column()).caption;
  const QString classKey = profiles_->text(row, QStringLiteral("KEYMATER"));
  if (!sameProfileKind(classKey, grid_->text(gridRow_, QStringLiteral("PROFCLASS")))) return;

  QVariantHash values;
  // The two material lists run in parallel: the position of the name gives the key. A grade
  // missing from the names is written by its own name.
  const qsizetype material = state_.MaterialRunNames.indexOf(grade);
  values.insert(QStringLiteral("MATER"), material >= 0 ? state_.MaterialKeys.value(material) : grade);
  const QString shortName = profiles_->text(row, QStringLiteral("SHORTNAME"));
  const QString profile = appliedProfileText(classKey, shortName, grid_->text(gridRow_, QStringLiteral("WIDTH")));
  // Both sides are compared without the count. For a row "2L50x5", choosing "L50x5" leaves PROFILE
  // out of the edit, while "L63x5" writes "2L63x5".
  if (profile != located_.rowProfile) values.insert(QStringLiteral("PROFILE"), located_.countPrefix + profile);
  if (classKey != grid_->text(gridRow_, QStringLiteral("PROFCLASS"))) values.insert(QStringLiteral("PROFCLASS"), classKey);
  values.insert(QStringLiteral("sec_area"), profiles_->value(row, QStringLiteral("SEC_AREA")));
  values.insert(QStringLiteral("massa1m"), profiles_->value(row, QStringLiteral("MASSA1M")));
  // Posted as null next to the new area and mass, so the edit does not carry over a weight from
  // the former profile.
  values.insert(QStringLiteral("WEIGHT"), QVariant());
  if (grid_->text(gridRow_, QStringLiteral("ismp")).trimmed() == QLatin1String("1") && state_.ADOConProf) {
    ProfileCatalogue host(*state_.ADOConProf);
    values.insert(QStringLiteral("ESKIZ"), host.SketchKindOfClass(classKey));
  }
  PostedEdit edit;
  edit.property = QStringLiteral("PROFMAT");
  edit.chosenClass = classKey;
  // This is the SECTNAME of the profile, while the row's text above is built from its SHORTNAME.
  edit.chosenProfile = profiles_->text(row, QStringLiteral("SECTNAME"));
  // A change the database refused was told: the catalogue stays open to try again.
  if (grid_->postEdit(gridRow_, values, edit)) close();
}

void TFprofmat::TBDelUsProfClick() {
  const QModelIndex current = dxDBGrid2->currentIndex();
  if (!current.isValid() || classes_->text(current.row(), QStringLiteral("pict")) != QLatin1String("us")) return;
  const QString key = currentClassKey();
  if (AskYesNo(QStringLiteral(" Внимание"), QStringLiteral("Будут удалены профили %1. Вы уверены?").arg(key)) != kAnswerYes)
    return;
  deleteUserClass(*state_.ADOCmdb, key);
  // Closing makes the next FilterProfiles() read the table again without the deleted profiles;
  // selectClass() below leads to it.
  profiles_->close();
  loadClasses();
  // The row that moved up takes the cursor. After deleting row 11 of 12 rows numbered from 0, row
  // 10 is chosen; an empty list gives -1, which selectClass() ignores.
  selectClass(std::min(current.row(), classes_->rowCount() - 1));
}

void TFprofmat::TBusprofClick() {
  if (!state_.ADOCmdb || !state_.ADOConProf) {
    ShowInfo(QStringLiteral("База профилей не открыта"));
    return;
  }
  TFuserprof dialog(*state_.ADOConProf, *state_.ADOCmdb, this);
  const int action = dialog.exec();
  BeginWait();
  try {
    // Any other result of the dialog matches neither action, so a cancelled dialog changes
    // nothing.
    if (action == TFuserprof::kImport) importUserProfileClasses(*state_.ADOConProf, *state_.ADOCmdb, dialog.tickedNew());
    if (action == TFuserprof::kRefresh) refreshUserProfileClasses(*state_.ADOConProf, *state_.ADOCmdb, dialog.tickedImported());
  } catch (...) {
    // The hourglass has to end on failure too; the exception then goes on to guarded(), under
    // which the button's click runs.
    EndWait();
    throw;
  }
  EndWait();
  if (action == TFuserprof::kImport || action == TFuserprof::kRefresh) {
    // Remembered before the reload. With no current row it is -1, and the first class is chosen
    // instead.
    const int row = dxDBGrid2->currentIndex().row();
    profiles_->close();
    loadClasses();
    selectClass(std::max(row, 0));
  }
}

void TFprofmat::closeEvent(QCloseEvent* event) {
  // Cleared first, so that row changes caused by closing the models do not start a new filtering,
  // which would open the profile table again.
  catalogueState_ = 0;
  const bool endsProgram = state_.CatalogueMode == 1;
  profiles_->close();
  classes_->close();
  event->accept();
  // The catalogue mode's only window: closing it ends the program.
  if (endsProgram) QCoreApplication::quit();
}

}  // namespace tarsel
