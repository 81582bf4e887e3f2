// The import dialog's rule table as a model over the packed list of rules.
#include "zelmo/exchange/import_rules_model.h"

namespace zelmo::exchange {

// Serves the rule list to a view cell by cell, reading texts from the list on request and keeping
// Open and Save ticks in the caller's choice. The list and choice are held by reference, so both
// must outlive the model, and each tick list needs an entry for every row. A tick is first checked
// against flags, then spread and announced by setData. No row insertions or removals are signalled
// here, so the list must keep its size while a view shows it.
ImportRulesModel::ImportRulesModel(ImportList& rules, ImportChoice& choice, const QStringList& headers, const StandingTexts& standing,
                                   std::function<QList<int>()> selectedRows, QObject* parent)
    : QAbstractTableModel(parent), rules_(rules), choice_(choice), headers_(headers), standing_(standing),
      selectedRows_(std::move(selectedRows)) {}

// A valid parent is a cell, and cells of a flat table have no children.
int ImportRulesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rules_.size()); }

int ImportRulesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ImportRulesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  switch (index.column()) {
    case kName: {
      const QString newName = rules_.newName(row);
      // A rule "a" renamed to "b" shows as "b/a".
      if (role == Qt::DisplayRole) return newName.isEmpty() ? rules_.jointId(row).toString() : newName + QLatin1Char('/') + rules_.jointId(row).toString();
      if (role == Qt::ToolTipRole && newName.isEmpty() && !rules_.usable(row)) return rules_.idProblem(row);
      return {};
    }
    case kOpen:
    case kSave:
      if (role == Qt::CheckStateRole) return (index.column() == kOpen ? choice_.open : choice_.save)[row] ? Qt::Checked : Qt::Unchecked;
      return {};
    case kInRuleBase:
      return role == Qt::DisplayRole ? QVariant(inRuleBaseText(rules_, row, standing_)) : QVariant();
    case kOpened:
      return role == Qt::DisplayRole ? QVariant(openedText(rules_, row, standing_)) : QVariant();
    default:
      return {};
  }
}

QVariant ImportRulesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Sections without a title fall through to Qt's default header.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) return headers_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ImportRulesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (index.column() != kOpen && index.column() != kSave) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A rule whose id cannot be used is opened or saved only under a new name.
  return Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | (rules_.usable(index.row()) ? Qt::ItemIsEnabled : Qt::NoItemFlags);
}

bool ImportRulesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsEnabled) || !(flags(index) & Qt::ItemIsUserCheckable)) return false;
  const int column = index.column();
  QList<bool>& boxes = ticks(column);
  // Kept to tell which rows the spreading changed and to restore those that may not change.
  const QList<bool> before = boxes;
  // Calling an empty std::function would throw, so without one the selection counts as empty.
  spreadTick(boxes, index.row(), value.value<Qt::CheckState>() == Qt::Checked, selectedRows_ ? selectedRows_() : QList<int>{});
  // The boxes of rules that cannot be used keep their state.
  int first = -1, last = -1;
  for (int row = 0; row < boxes.size(); ++row) {
    if (boxes[row] == before[row]) continue;
    if (!rules_.usable(row)) {
      boxes[row] = before[row];
      continue;
    }
    if (first < 0) first = row;
    last = row;
  }
  // One signal spans all changes: if rows 2 and 7 changed, 2 to 7 are announced, unchanged ones
  // included. If none changed, nothing is emitted.
  if (first >= 0) emit dataChanged(this->index(first, column), this->index(last, column), {Qt::CheckStateRole});
  return true;
}

// The name is stored unchecked and the row's ticks stay as they were.
void ImportRulesModel::rename(int row, const QString& name) {
  rules_.setNewName(row, name);
  // The new name makes the boxes usable.
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

}  // namespace zelmo::exchange
