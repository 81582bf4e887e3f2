// The rules of the import dialog as a table model over the packed list: name, Open, Save, In
// DB, Opened. Texts are made only for the rows a view asks for, so a list of a million rules
// costs no more than the list and its ticks.
#pragma once

#include "zelmo/exchange/import_choice.h"

#include <QAbstractTableModel>
#include <functional>

namespace zelmo::exchange {

class ImportRulesModel : public QAbstractTableModel {
 public:
  enum Column { kName, kOpen, kSave, kInRuleBase, kOpened, kColumns };

  // headers: the five column titles. selectedRows: the rows selected in the view, over which
  // a tick spreads (spreadTick).
  ImportRulesModel(ImportList& rules, ImportChoice& choice, const QStringList& headers, const StandingTexts& standing,
                   std::function<QList<int>()> selectedRows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A tick (Qt::CheckStateRole) on Open or Save, spread over the selected rows that can take it.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Gives row `row` a new name (already checked) and shows it.
  void rename(int row, const QString& name);

 private:
  QList<bool>& ticks(int column) { return column == kOpen ? choice_.open : choice_.save; }

  ImportList& rules_;
  ImportChoice& choice_;
  QStringList headers_;
  StandingTexts standing_;
  std::function<QList<int>()> selectedRows_;
};

}  // namespace zelmo::exchange
