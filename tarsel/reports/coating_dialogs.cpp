// The coating areas' windows.
#include "tarsel/reports/coating_dialogs.h"

#include "common/cp1251.h"
#include "common/hostpath.h"
#include "platform/ui/ui_services.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tarsel::reports {

// Provides the windows around the coating areas: a grid with its totals that can be saved as text,
// and a message list that asks whether to go on. coatingSaveFolder picks the first existing folder
// of Work under hostSteelFolder and hostSteelFolder itself, else documentsFolder unchecked.
// TFcovres starts its save dialog in the folder it was given and writes the CoatingGrid last
// passed to ShowAreas, not the text of the table cells.
QString coatingSaveFolder(const QString& hostSteelFolder, const QString& documentsFolder) {
  const auto isFolder = [](const QString& path) {
    return !path.isEmpty() && QFileInfo(common::hostpath::resolveCaseInsensitive(path)).isDir();
  };
  const QString work = common::hostpath::join(hostSteelFolder, QStringLiteral("Work"));
  if (!hostSteelFolder.isEmpty() && isFolder(work)) return work;
  if (isFolder(hostSteelFolder)) return hostSteelFolder;
  return documentsFolder;
}

TFcovres::TFcovres(QWidget* parent, QString saveFolder) : QDialog(parent), saveFolder_(std::move(saveFolder)) {
  setWindowTitle(QString::fromUtf8(kCoatingCaption));
  SG1 = new QTableWidget(this);
  SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG1->horizontalHeader()->hide();
  SG1->verticalHeader()->hide();
  SG1->verticalHeader()->setDefaultSectionSize(17);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  auto* save = new QPushButton(QStringLiteral("Сохранить как..."), this);
  connect(close, &QPushButton::clicked, this, [this] { done(2); });
  // Saving leaves the window open; only the other button ends it, with result 2.
  connect(save, &QPushButton::clicked, this, [this] { Button2Click(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SG1);
  layout->addLayout(buttons);
  resize(760, 420);
}

void TFcovres::ShowAreas(const CoatingGrid& grid) {
  // The copy is what saveTo writes later, so the file does not depend on the caller's grid staying
  // alive.
  grid_ = grid;
  const int columns = int(grid.coatings.size()) + 1;
  const int n = int(grid.rows.size()) + 1;  // lines of the result list
  SG1->setColumnCount(columns);
  // The two extra rows hold the sums and the grand total. With 3 coatings and 5 roles there are 4
  // columns and 8 rows: heading in row 0, roles in 1 to 5, sums in 6, grand total in 7.
  SG1->setRowCount(n + 2);
  SG1->setColumnWidth(0, 160);
  const auto put = [&](int row, int column, const QString& text, bool fixed = false) {
    auto* item = new QTableWidgetItem(text);
    if (fixed) {
      item->setBackground(Qt::white);
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
    SG1->setItem(row, column, item);
  };
  put(0, 0, QStringLiteral("Тип элемента   \\   Покрытие"), true);
  // The leading spaces are for display only and do not reach the saved file.
  for (int c = 1; c < columns; ++c) put(0, c, QStringLiteral("  ") + grid.coatings[c - 1], true);
  for (int r = 1; r < n; ++r) {
    const QStringList& cells = grid.rows[size_t(r - 1)];
    for (int c = 0; c < columns && c < cells.size(); ++c) put(r, c, cells[c], c == 0);
  }
  const QStringList totals = grid.totalLine().split(QLatin1Char('\t'));
  for (int c = 0; c < columns && c < totals.size(); ++c) put(n, c, totals[c], true);
  put(n + 1, 0, grid.grandTotalLine(), true);
  // The grand total is one long text, so its cell spans the whole width.
  SG1->setSpan(n + 1, 0, 1, columns);
  SG1->resizeColumnToContents(0);  // long role names are read whole
  // Fitting to the contents may also shrink the column, so 160 is restored as the minimum.
  SG1->setColumnWidth(0, std::max(160, SG1->columnWidth(0)));
}

bool TFcovres::Button2Click() {
  const QString start = common::hostpath::join(saveFolder_, QString::fromUtf8(kCoatingFileName));
  const std::optional<QString> file = platform::ui::current().saveFileName(
      windowTitle(), QStringLiteral("Текстовый файл (*.txt)|*.txt"), start, QStringLiteral("txt"));
  // A cancelled dialog and an empty name both return false, and nothing is written.
  if (!file || file->isEmpty()) return false;
  saveTo(*file);
  return true;
}

void TFcovres::saveTo(const QString& file) const {
  // Written in code page 1251. Before ShowAreas has run, the lines would be just the two totals.
  common::cp1251::writeLines(std::filesystem::path(file.toStdString()), grid_.fileLines());
}

// Each button ends the window with its own result: 1 for OK, 2 for cancel, 5 for continue. Only OK
// is visible at first; askToContinue swaps it for the other two.
TFmes::TFmes(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Ошибки при подсчете массы"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  ListBox1 = new QListWidget(this);
  // A click puts the whole line in the tooltip, where a text wider than the list can be read.
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ListBox1->setToolTip(item->text()); });
  B_ok = new QPushButton(QStringLiteral("OK"), this);
  Bcancel = new QPushButton(QStringLiteral("Отмена"), this);
  Bcont = new QPushButton(QStringLiteral("Продолжить"), this);
  Bcancel->hide();
  Bcont->hide();
  connect(B_ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(Bcancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(Bcont, &QPushButton::clicked, this, [this] { done(5); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {B_ok, Bcont, Bcancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListBox1);
  layout->addLayout(buttons);
  resize(560, 300);
}

bool TFmes::askToContinue(QWidget* parent, const QString& caption, const QStringList& lines) {
  TFmes form(parent);
  form.setWindowTitle(caption);
  form.ListBox1->addItems(lines);
  form.B_ok->hide();
  form.Bcancel->show();
  form.Bcont->show();
  // Only the continue button gives 5, so closing the window or pressing Escape counts as a
  // refusal.
  return form.exec() == 5;
}

}  // namespace tarsel::reports
