// The CAD stand-in's main window: drawing tabs, the drawing area, the command history and the
// command prompt, and the File menu (open, save, close, export PNG/SVG) and View menu (model/paper, extents).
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
  // AutoCAD's caption: "AutoCAD 2006 - [<active drawing>]".
  QString autoCadCaption() const;

 private:
  void refreshTabs();
  void runTyped();
  void openDrawings();
  void save();
  void exportActive(const QString& format);

  HostApplication& app_;
  DrawingView* view_;
  QTabBar* tabs_;
  QPlainTextEdit* history_;
  QLineEdit* prompt_;
};

}  // namespace cadhost
