// TFautomnew, "Автомаркировка марок КМД и КМ": the prefixes per role (own table funcpref) and
// the options of a marking run.
#pragma once

#include <QDialog>

#include <memory>

#include "tarsel/edit/auto_marking.h"

class QAction;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTableView;

namespace platform::db {
class Connection;
}

namespace tarsel {

class ProgramState;
class RecordTableModel;

class TFautomnew : public QDialog {
  Q_OBJECT
 public:
  TFautomnew(ProgramState& state, QWidget* parent = nullptr);
  ~TFautomnew() override;

  QAction* ToolButton1 = nullptr;  // "Добавить"
  QAction* ToolButton2 = nullptr;  // "Удалить"
  QTableView* dxDBGrid1 = nullptr;
  QCheckBox* CBkmd = nullptr;
  QCheckBox* CBkm = nullptr;
  QRadioButton* RBkmdvorek = nullptr;
  QRadioButton* RBkmdvlk = nullptr;
  QRadioButton* RBkmvorek = nullptr;
  QRadioButton* RBkmvlk = nullptr;
  QComboBox* CBmarkform = nullptr;
  QCheckBox* CheckBox3 = nullptr;  // "Использ. номера гл. деталей"
  QCheckBox* CBkeep = nullptr;
  RecordTableModel& prefixes() const { return *prefixes_; }

  // The options as chosen.
  MarkingOptions options() const;
  bool useMainPartNumbers() const;

  void ToolButton1Click();
  void ToolButton2Click();

 private:
  ProgramState& state_;
  std::unique_ptr<platform::db::Connection> own_;
  RecordTableModel* prefixes_ = nullptr;
};

}  // namespace tarsel
