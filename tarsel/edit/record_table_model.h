// A table model over one own table read into a recordset: chosen fields as columns, flags as
// check boxes, edits posted at once. The catalogue grids and the marking prefixes use it.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db {
class Connection;
class Recordset;
}  // namespace platform::db

namespace tarsel {

struct RecordColumn {
  RecordColumn(QString field, QString caption, bool flag = false)
      : field(std::move(field)), caption(std::move(caption)), flag(flag) {}
  QString field;
  QString caption;
  bool flag = false;  // a Jet boolean shown as a check box
  // A lookup: the field holds a key of pickKeys and shows the name at the same position.
  QStringList pickKeys, pickNames;
};

class RecordTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RecordTableModel(std::vector<RecordColumn> columns, QObject* parent = nullptr);
  ~RecordTableModel() override;

  // Reads the rows of an editable single-table select.
  void open(platform::db::Connection& connection, const QString& sql, const QVariantList& params = {});
  void close();
  platform::db::Recordset* table() const { return table_.get(); }
  // Shows only the rows keep() accepts (empty: all).
  void setFilter(std::function<bool(const platform::db::Recordset&)> keep);

  void setEditable(bool on) { editable_ = on; }
  bool editable() const { return editable_; }
  void setCaption(int column, const QString& caption);
  const RecordColumn& column(int index) const { return columns_[size_t(index)]; }
  int columnOf(const QString& field) const;  // -1 when absent

  // A field of a shown row.
  QVariant value(int row, const QString& field) const;
  QString text(int row, const QString& field) const { return value(row, field).toString(); }
  // The first shown row whose field equals the text ignoring case, -1 when none.
  int findRow(const QString& field, const QString& text) const;
  // Writes one field of a row and posts it. A write the database refuses (another program
  // holds it...) leaves the rows as stored, is told by refused() and gives false (-1).
  bool setValue(int row, const QString& field, const QVariant& value);
  // Appends a row with the values and posts it; returns its row.
  int appendRow(const QVariantHash& values);
  bool deleteRow(int row);
  // Optional hook: decoration of a cell.
  std::function<QVariant(int row, int column)> decoration;
  // Optional check of an edit: a message refuses it (the field keeps its value).
  std::function<QString(int row, const QString& field, const QVariant& value)> validate;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // An edit refused by validate, or a write the database refused: the message says why.
  void refused(const QString& message);

 private:
  // Runs the change; what the database refused it for, empty when it was stored.
  QString write(const std::function<void()>& change);
  bool tellIfRefused(const QString& refusal);
  bool setCell(const QModelIndex& index, const QVariant& value, int role);

  std::vector<RecordColumn> columns_;
  std::unique_ptr<platform::db::Recordset> table_;
  bool editable_ = false;
};

}  // namespace tarsel
