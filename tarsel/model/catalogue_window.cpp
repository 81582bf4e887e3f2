// The catalogue window over own tables matgost and main, read-only.
#include "tarsel/model/catalogue_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/program_state.h"

namespace tarsel {

namespace {

constexpr int kGradeCount = 10;
// Columns of the profiles grid before the grade columns.
enum ProfileColumn { kUse, kSelected, kShortName, kFirstGrade };

QString gradeField(int i) { return i == kGradeCount - 1 ? QStringLiteral("CURMATER0") : QStringLiteral("CURMATER%1").arg(i + 1); }

QTableView* readOnlyView(QWidget* parent, QAbstractItemModel* model) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->verticalHeader()->setDefaultSectionSize(20);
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
    : QDialog(parent), state_(state), classes_(new QStandardItemModel(this)), profiles_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("Fprofmat"));
  setWindowTitle(QStringLiteral("_Профили и материалы"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  resize(900, 600);
  state_.CatalogueMode = 0;

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  ToolButton2 = bar->addAction(QStringLiteral("Применить"));
  TBss = checkButton(bar, QStringLiteral("Сокращенный сортамент"), true);
  TBcs = checkButton(bar, QStringLiteral("Выбранные профили"), false);
  TBedit = checkButton(bar, QStringLiteral("Редактирование"), false);
  QAction* userProfiles = bar->addAction(QStringLiteral("Добавить/обновить профили пользователя"));
  QAction* deleteUser = bar->addAction(QStringLiteral("Удалить профиль пользователя"));
  // Editing and the user-profile import are not part of this read-only catalogue.
  for (QAction* a : {ToolButton2, TBedit, userProfiles, deleteUser}) a->setEnabled(false);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  dxDBGrid2 = readOnlyView(splitter, classes_);
  dxDBGrid1 = readOnlyView(splitter, profiles_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter);

  for (QAction* a : {TBss, TBcs})
    connect(a, &QAction::toggled, this, [this] { platform::ui::guarded([this] { FilterProfiles(); }); });
  loadClasses();
  connect(dxDBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { platform::ui::guarded([this] { FilterProfiles(); }); });
  catalogueState_ = 1;
}

TFprofmat::~TFprofmat() = default;

int TFprofmat::classCount() const { return classes_->rowCount(); }
int TFprofmat::profileCount() const { return profiles_->rowCount(); }

void TFprofmat::loadClasses() {
  QStringList headers = {QStringLiteral("Классы профилей")};
  for (int i = 1; i <= kGradeCount; ++i) headers << QStringLiteral("Материал%1").arg(i);
  classes_->setHorizontalHeaderLabels(headers);
  if (!state_.ADOCmdb) return;
  platform::db::Recordset matgost(*state_.ADOCmdb, QStringLiteral("SELECT * FROM matgost ORDER BY \"INDEX\""));
  for (matgost.moveFirst(); !matgost.eof(); matgost.moveNext()) {
    QList<QStandardItem*> row;
    auto* name = new QStandardItem(matgost.text(QStringLiteral("FULL_NAME")));
    name->setData(matgost.text(QStringLiteral("KEY")), Qt::UserRole);
    row << name;
    for (int i = 1; i <= kGradeCount; ++i) row << new QStandardItem(matgost.text(QStringLiteral("MATER%1").arg(i)));
    classes_->appendRow(row);
  }
  dxDBGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

int TFprofmat::LocateProfile(const QString& classKey, const QString& profile, int count) {
  Q_UNUSED(count);
  ToolButton2->setEnabled(false);
  if (profile.isEmpty() && classKey.isEmpty()) {
    if (classes_->rowCount() > 0) dxDBGrid2->selectRow(0);
    FilterProfiles();
    catalogueState_ = 2;
    return 1;
  }
  for (int r = 0; r < classes_->rowCount(); ++r)
    if (classes_->item(r, 0)->data(Qt::UserRole).toString().compare(classKey, Qt::CaseInsensitive) == 0) {
      dxDBGrid2->selectRow(r);
      FilterProfiles();
      catalogueState_ = 2;
      return 0;
    }
  return 3;
}

void TFprofmat::FilterProfiles() {
  profiles_->clear();
  const int classRow = dxDBGrid2->currentIndex().isValid() ? dxDBGrid2->currentIndex().row() : -1;
  QStringList headers = {QStringLiteral("СС"), QStringLiteral("ВП"), QStringLiteral("Профили")};
  QStringList grades;
  for (int i = 0; i < kGradeCount; ++i) {
    const QString grade = classRow >= 0 ? classes_->item(classRow, i + 1)->text() : QString();
    grades << grade;
    headers << grade;
  }
  const QString key = classRow >= 0 ? classes_->item(classRow, 0)->data(Qt::UserRole).toString() : QString();
  headers << QStringLiteral("Площ. сеч., мм2")
          << (key.startsWith(QLatin1Char('_')) ? QStringLiteral("Масса 1 м2, кг") : QStringLiteral("Масса 1 м, кг"))
          << QStringLiteral("Периметр, мм");
  profiles_->setHorizontalHeaderLabels(headers);
  if (state_.ADOCmdb && !key.isEmpty()) {
    platform::db::Recordset main(*state_.ADOCmdb, QStringLiteral("SELECT * FROM main WHERE KEYMATER = ? ORDER BY key"),
                                 {key});
    for (main.moveFirst(); !main.eof(); main.moveNext()) {
      const bool use = main.value(QStringLiteral("USE")).toInt() != 0;
      const bool selected = main.value(QStringLiteral("USEUSE")).toInt() != 0;
      if ((TBss->isChecked() && !use) || (TBcs->isChecked() && !selected)) continue;
      QList<QStandardItem*> row;
      const auto flag = [](bool on) {
        auto* item = new QStandardItem(on ? QStringLiteral("✓") : QString());
        item->setTextAlignment(Qt::AlignCenter);
        return item;
      };
      row << flag(use) << flag(selected) << new QStandardItem(main.text(QStringLiteral("SHORTNAME")));
      for (int i = 0; i < kGradeCount; ++i) row << flag(main.value(gradeField(i)).toInt() != 0);
      for (const char* field : {"SEC_AREA", "MASSA1M", "PERIM"})
        row << new QStandardItem(main.text(QString::fromLatin1(field)));
      profiles_->appendRow(row);
    }
  }
  // Grade columns show only the class's grades; the catalogue figures only while editing.
  for (int i = 0; i < kGradeCount; ++i) dxDBGrid1->setColumnHidden(kFirstGrade + i, grades[i].isEmpty());
  for (int c : {kUse, kSelected}) dxDBGrid1->setColumnHidden(c, !TBedit->isChecked());
  for (int c = kFirstGrade + kGradeCount; c < kFirstGrade + kGradeCount + 3; ++c)
    dxDBGrid1->setColumnHidden(c, !TBedit->isChecked());
}

void TFprofmat::closeEvent(QCloseEvent* event) {
  catalogueState_ = 0;
  const bool endsProgram = state_.CatalogueMode == 1;
  event->accept();
  // The catalogue mode's only window: closing it ends the program.
  if (endsProgram) QCoreApplication::quit();
}

}  // namespace tarsel
