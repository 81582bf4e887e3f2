// The profile and material catalogue TFprofmat: profile classes above, their profiles below,
// with the steel grades allowed per profile. This version shows the catalogue read-only.
#pragma once

#include <QDialog>

class QAction;
class QStandardItemModel;
class QTableView;

namespace tarsel {

class ProgramState;

class TFprofmat : public QDialog {
  Q_OBJECT
 public:
  TFprofmat(ProgramState& state, QWidget* parent = nullptr);
  ~TFprofmat() override;

  // Positions the catalogue on a class and profile. With no profile text: the profiles of the
  // current class and "Применить" disabled. Returns 1 when no class is given.
  int LocateProfile(const QString& classKey, const QString& profile, int count);

  QTableView* dxDBGrid2 = nullptr;  // classes (matgost)
  QTableView* dxDBGrid1 = nullptr;  // profiles (main)
  QAction* ToolButton2 = nullptr;   // "Применить"
  QAction* TBss = nullptr;          // "Сокращенный сортамент"
  QAction* TBcs = nullptr;          // "Выбранные профили"
  QAction* TBedit = nullptr;        // "Редактирование"

  // The number of class rows and of profile rows shown.
  int classCount() const;
  int profileCount() const;

 private:
  void loadClasses();
  void FilterProfiles();
  void closeEvent(QCloseEvent* event) override;

  ProgramState& state_;
  QStandardItemModel* classes_;
  QStandardItemModel* profiles_;
  int catalogueState_ = 0;
};

}  // namespace tarsel
