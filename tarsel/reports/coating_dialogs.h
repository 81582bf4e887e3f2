// The windows of the coating areas: the result grid TFcovres (with "Сохранить как...") and the
// error list TFmes, where the user stops or goes on.
#pragma once

#include "tarsel/reports/coating_areas.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace tarsel::reports {

// Where "Сохранить как..." starts: the host's Steel folder + "Work"; when that is missing the
// Steel folder itself, else the user's documents folder.
QString coatingSaveFolder(const QString& hostSteelFolder, const QString& documentsFolder);

class TFcovres : public QDialog {
 public:
  // saveFolder: where the save dialog starts (coatingSaveFolder).
  TFcovres(QWidget* parent, QString saveFolder);
  void ShowAreas(const CoatingGrid& grid);
  // Asks for a file and writes the areas (Windows-1251, CR LF); false when cancelled.
  bool Button2Click();
  // Writes the areas into a file (a temporary file beside it, renamed on success).
  void saveTo(const QString& file) const;

  QTableWidget* SG1 = nullptr;

 private:
  QString saveFolder_;
  CoatingGrid grid_;
};

class TFmes : public QDialog {
 public:
  explicit TFmes(QWidget* parent);
  // The error list with "Отмена" and "Продолжить" (no "OK"); true when the user goes on.
  static bool askToContinue(QWidget* parent, const QString& caption, const QStringList& lines);

  QListWidget* ListBox1 = nullptr;
  QPushButton* B_ok = nullptr;
  QPushButton* Bcancel = nullptr;
  QPushButton* Bcont = nullptr;
};

}  // namespace tarsel::reports
