// The CAD stand-in's main window: drawing tabs, the drawing area, the command history and the
// command prompt, the File menu (open, save, close, export PNG/SVG; closing a modified drawing or
// the window asks whether to save it), the View menu (model/paper, extents) and the host
// product's Steel menu (import of an analysis model).
#pragma once

#include "cadhost/host_application.h"

#include <QMainWindow>

class QLineEdit;
class QPlainTextEdit;
class QTabBar;

namespace cadhost {

class DrawingView;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(HostApplication& app, QWidget* parent = nullptr);
  // AutoCAD's caption: the product of the release played, "AutoCAD 2006 - [<active drawing>]".
  QString autoCadCaption() const;

 protected:
  // The window closing ends the program: each modified drawing is asked about first.
  void closeEvent(QCloseEvent* event) override;

 private:
  QString questionTitle() const;
  void refreshTabs();
  void runTyped();
  void runCommand(const QString& command);
  void openDrawings();
  void save();
  void saveAs();
  void exportActive(const QString& format);

  HostApplication& app_;
  DrawingView* view_;
  QTabBar* tabs_;
  QPlainTextEdit* history_;
  QLineEdit* prompt_;
};

}  // namespace cadhost
