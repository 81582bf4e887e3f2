// Window layout and the user's commands of the CAD stand-in.
#include "cadhost/main_window.h"

#include "cadhost/closing.h"
#include "cadhost/drawing_render.h"
#include "cadhost/drawing_view.h"
#include "platform/ui/file_dialogs.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace cadhost {

MainWindow::MainWindow(HostApplication& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabBar(central);
  view_ = new DrawingView(app_, central);
  history_ = new QPlainTextEdit(central);
  history_->setReadOnly(true);
  history_->setMaximumBlockCount(2000);
  history_->setFixedHeight(110);
  prompt_ = new QLineEdit(central);
  prompt_->setPlaceholderText("Command:");
  layout->addWidget(tabs_);
  layout->addWidget(view_, 1);
  layout->addWidget(history_);
  layout->addWidget(prompt_);
  setCentralWidget(central);
  resize(1100, 800);

  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Open...", QKeySequence::Open, this, &MainWindow::openDrawings);
  file->addAction("&Save", QKeySequence::Save, this, &MainWindow::save);
  file->addAction("Save &As...", QKeySequence::SaveAs, this, &MainWindow::saveAs);
  file->addAction("&Close", QKeySequence::Close, this, [this] {
    if (auto* doc = app_.session().active()) closeDrawing(app_.session(), *doc, platform::ui::current(), questionTitle());
  });
  file->addAction("Export &PNG...", this, [this] { exportActive("png"); });
  file->addAction("Export S&VG...", this, [this] { exportActive("svg"); });
  QMenu* view = menuBar()->addMenu("&View");
  view->addAction("&Model / Paper space", this, [this] {
    if (auto* doc = app_.session().active()) {
      doc->drawing->paperSpaceActive = !doc->drawing->paperSpaceActive;
      app_.session().notifyChanged();
    }
  });
  view->addAction("Zoom &extents", this, [this] { view_->zoomExtents(); });
  view->addAction("&Plan / oblique view", this, [this] { view_->toggleView(); });
  // The host product's menu.
  QMenu* steel = menuBar()->addMenu("&Steel");
  steel->addAction("Import &analysis model...", this, [this] { runCommand("_koraimport"); });

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    const auto& docs = app_.session().documents();
    if (index >= 0 && index < int(docs.size()) && docs[index].get() != app_.session().active()) app_.session().activate(docs[index]->id);
  });
  connect(prompt_, &QLineEdit::returnPressed, this, &MainWindow::runTyped);
  connect(&app_, &HostApplication::historyLine, history_, &QPlainTextEdit::appendPlainText);
  connect(&app_, &HostApplication::changed, this, &MainWindow::refreshTabs);
  connect(&app_, &HostApplication::pickRequested, this, &MainWindow::refreshTabs);
  refreshTabs();
}

QString MainWindow::autoCadCaption() const {
  auto* doc = app_.session().active();
  const QString product = HostApplication::productName(app_.release());
  return doc ? product + " - [" + doc->name + "]" : product;
}

QString MainWindow::questionTitle() const { return HostApplication::productName(app_.release()); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (mayCloseAllDrawings(app_.session(), platform::ui::current(), questionTitle())) event->accept();
  else event->ignore();
}

void MainWindow::refreshTabs() {
  const auto& docs = app_.session().documents();
  const QSignalBlocker block(tabs_);
  while (tabs_->count() > int(docs.size())) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < int(docs.size()); ++i) {
    if (i < tabs_->count()) tabs_->setTabText(i, docs[i]->name);
    else tabs_->addTab(docs[i]->name);
    if (docs[i].get() == app_.session().active()) tabs_->setCurrentIndex(i);
  }
  setWindowTitle(autoCadCaption());
  auto* doc = app_.session().active();
  QString status = doc ? (doc->drawing->paperSpaceActive ? "Layout1" : "Model") : QString();
  if (app_.commandLine().waitingForPick()) status += "    " + app_.commandLine().pickPrompt();
  statusBar()->showMessage(status);
}

void MainWindow::runTyped() {
  const QString text = prompt_->text();
  prompt_->clear();
  auto* doc = app_.session().active();
  if (!doc) return;
  if (app_.commandLine().waitingForPick() && text.trimmed().isEmpty()) {
    app_.commandLine().cancel();
    return;
  }
  app_.commandLine().run(*doc, text + '\r');
}

void MainWindow::runCommand(const QString& command) {
  if (auto* doc = app_.session().active()) app_.commandLine().run(*doc, command + '\r');
}

namespace {

// The folder of the active drawing, where the file dialogs start; empty when it has none.
QString folderOf(const platform::cad::OpenDocument* doc) {
  return doc && !doc->drawing->path.isEmpty() ? QFileInfo(doc->drawing->path).absolutePath() : QString();
}

// The files chosen in a file dialog that starts at `start` (a folder, or a file to propose);
// none when the user cancels.
QStringList chooseFiles(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode) {
  QFileDialog dialog(parent, title, start, filter);
  platform::ui::listFilesByNameOnly(dialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(fileMode);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString chooseFileToWrite(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
  return chooseFiles(parent, title, start, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile).value(0);
}

}  // namespace

void MainWindow::openDrawings() {
  const QStringList files = chooseFiles(this, "Open drawings", folderOf(app_.session().active()), "DXF drawings (*.dxf)",
                                        QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
  const QStringList errors = app_.open(files);
  if (!errors.isEmpty()) QMessageBox::warning(this, "Open", errors.join('\n'));
}

void MainWindow::save() {
  if (auto* doc = app_.session().active()) saveDrawing(app_.session(), *doc, platform::ui::current());
}

void MainWindow::saveAs() {
  if (auto* doc = app_.session().active()) saveDrawingAs(app_.session(), *doc, platform::ui::current());
}

void MainWindow::exportActive(const QString& format) {
  auto* doc = app_.session().active();
  if (!doc) return;
  const QString file = chooseFileToWrite(this, "Export", doc->name + '.' + format, format.toUpper() + " (*." + format + ")");
  if (file.isEmpty()) return;
  QString error;
  const QSize size(2000, 1414);
  if (!(format == "png" ? exportPng(*doc->drawing, file, size, &error) : exportSvg(*doc->drawing, file, size, &error)))
    QMessageBox::warning(this, "Export", error);
}

}  // namespace cadhost
