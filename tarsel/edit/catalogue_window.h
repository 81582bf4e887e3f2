// The profile and material catalogue TFprofmat: profile classes above, their profiles below,
// with the steel grades allowed per profile. It edits the catalogue ("Редактирование"), imports
// the host's user profiles, and, opened from a grid row, applies a chosen profile and grade to
// that row and through it to the model.
#pragma once

#include <QDialog>

#include "tarsel/edit/catalogue.h"

class QAction;
class QTableView;

namespace tarsel {

class GridModel;
class ProgramState;
class RecordTableModel;

class TFprofmat : public QDialog {
  Q_OBJECT
 public:
  TFprofmat(ProgramState& state, QWidget* parent = nullptr);
  ~TFprofmat() override;

  // Positions the catalogue on the row's class and profile. With no profile text: the profiles
  // of the current class and "Применить" disabled. 0 located or filtered, 1 no class, 3 the
  // class is not in the catalogue.
  int LocateProfile(const QString& classKey, const QString& profile, int count);
  // The grid row "Применить" writes to (set before LocateProfile enables it).
  void setApplyTarget(GridModel* grid, int row);

  QTableView* dxDBGrid2 = nullptr;  // classes (matgost)
  QTableView* dxDBGrid1 = nullptr;  // profiles (main)
  QAction* ToolButton2 = nullptr;   // "Применить"
  QAction* TBss = nullptr;          // "Сокращенный сортамент"
  QAction* TBcs = nullptr;          // "Выбранные профили"
  QAction* TBedit = nullptr;        // "Редактирование"
  QAction* TBusprof = nullptr;      // "Добавить/обновить профили пользователя"
  QAction* TBDelUsProf = nullptr;   // "Удалить профиль пользователя"

  int classCount() const;
  int profileCount() const;
  RecordTableModel& classes() const { return *classes_; }
  RecordTableModel& profiles() const { return *profiles_; }
  // Makes a class row and a profile row current (tests and the located profile).
  void selectClass(int row);
  void selectProfile(int row, const QString& field = QString());

  // The apply: the focused cell must be a ticked grade cell of a profile of the same kind as
  // the row's; then the row takes the profile and grade and the catalogue closes.
  void ToolButton2Click();
  void TBeditClick();
  void TBDelUsProfClick();
  void TBusprofClick();

 private:
  void loadClasses();
  void FilterProfiles();
  void DataSource1DataChange();
  QString currentClassKey() const;
  void showEditColumns();
  void closeEvent(QCloseEvent* event) override;
  // Escape closes as the close box does (in the catalogue mode that ends the program).
  void reject() override { close(); }

  ProgramState& state_;
  RecordTableModel* classes_;
  RecordTableModel* profiles_;
  int catalogueState_ = 0;
  LocatedProfile located_;
  GridModel* grid_ = nullptr;
  int gridRow_ = -1;
};

}  // namespace tarsel
