// The main grid's model over own table allm: the columns with their captions, lookups and pick
// lists, cell colours, the sketch pictures, the sort that renumbers sortt, the structure filter,
// the grouping of equal parts and the support-force edits. Works without a window.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace platform::db {
class Connection;
class DbError;
class Recordset;
}  // namespace platform::db

namespace tarsel {

enum class GridColumnKind {
  Plain,
  RoleLookup,      // categs.ROLE by typ
  MaterialLookup,  // Material.RunName by MATER
  MaterialPick,    // pick list of the material run names
  CoverPick,       // empty, then "П_01" to "П_20"
  Sketch,          // picture of the sketch kind
  Profile,         // editor only on request (a "spec" row's double click)
};

struct GridColumn {
  QString caption;
  QString field;  // the column of allm ("role" and "mater_rn" are lookups)
  bool visible = true;
  bool readOnly = false;
  GridColumnKind kind = GridColumnKind::Plain;
  bool customDrawn = false;
  int maxLength = 0;  // 0: the table's own limit
};

// The grid's columns in display order.
const std::vector<GridColumn>& gridColumns();

struct SketchKind {
  QString value;        // as stored in allm.ESKIZ
  QString description;  // as shown
};
// The sketch kinds in the order of their pictures (index 0 to 18).
const std::vector<SketchKind>& sketchKinds();
int sketchKindIndex(const QString& value);  // -1 for an unknown value

// The cover pick list: empty, then "П_01" to "П_20".
QStringList coverPickList();

// Colours of a cell. Windows colour values (0x00BBGGRR) convert with colourOfWindowsValue.
QColor colourOfWindowsValue(int value);
struct CellStyle {
  QColor background = Qt::white;
  QColor font = Qt::black;
  bool rightAligned = false;
};
struct GridLook {
  bool highlightMarks = true;
  int highlightColour = 16251858;
};
// The values a cell's colours depend on.
struct CellFacts {
  QString mp, mname, ismp, profclass, profile, weight;
  int band = 1;               // sortt2: -1 or 1, alternating per assembly
  bool awaitingRead = false;  // the mass was cleared by an edit; the next read sets it
};
CellStyle cellStyle(const QString& field, const CellFacts& facts, bool selected, const GridLook& look);

// The line a sort orders the rows by: the key right-aligned in 20 characters, "=", the row's
// sortt in 5.
QString sortLine(const QString& key, int sortt);

// A row written to allm, as the write-back to the model gets it.
struct PostedEdit {
  QString property;           // EditedProperty: the model property the edit changes
  QVariantHash oldValues;     // the written fields' values before the edit
  QString chosenClass;        // the catalogue's choice of a "PROFMAT" edit (empty from the grid)
  QString chosenProfile;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum SortMode { SortNone = 0, SortMainPart = 1, SortMark = 2, SortRole = 3 };

  explicit GridModel(QObject* parent = nullptr);
  ~GridModel() override;

  // Opens allm (ordered by sortt) and the role lookup of categs on the own connection.
  void open(platform::db::Connection& own);
  void close();
  bool isOpen() const { return table_ != nullptr; }
  platform::db::Recordset* table() const { return table_.get(); }

  // Material keys and run names, in host table order.
  void setMaterials(const QStringList& keys, const QStringList& runNames);
  void setLook(const GridLook& look);
  const GridLook& look() const { return look_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // A field of a shown row ("role" and "mater_rn" give the looked-up texts).
  QVariant value(int row, const QString& field) const;
  QString text(int row, const QString& field) const { return value(row, field).toString(); }
  CellFacts factsOf(int row) const;
  int columnOfField(const QString& field) const;  // first column showing it; -1 when none
  int rowOfSortt(int sortt) const;                // -1 when no shown row has it
  // Pick list of a column (material, cover, role), empty for others.
  QStringList pickList(int column) const;

  // Sort by main part (1), mark (2) or role (3); 0 removes the marks. Choosing the current
  // mode again does nothing. sortt is renumbered 1..n in the new order, so repeated sorts never
  // run out of numbers. Returns true when rows moved.
  bool SortByAssembly(int mode);
  int sortMode() const { return sortMode_; }
  // The sort of a column click (1 for "Ном.", 2 for "Марка", 3 for "Назначение"), else 0.
  static int sortModeOfField(const QString& field);
  // The column carrying the sort mark, -1 when none.
  int sortMarkColumn() const;

  // Structure filter: only main-part rows.
  void setStructureFilter(bool on);
  bool structureFilter() const { return structureFilter_; }
  // The nearest main-part row at or above row (row itself when none is above).
  int mainPartRowAtOrAbove(int row) const;

  // Merges equal parts of an assembly: the first shows the count in qty, the others are deleted.
  void GroupElements();

  // The profile column's editor is on for this row only (-1: off).
  void setProfileEditorRow(int row);
  int profileEditorRow() const { return profileEditorRow_; }

  // Support forces: USILM of one row, or of every row of the row's contiguous block of the same
  // mark, mprefix_mpn (include: empty → "*"; else "*" → empty).
  void setForce(int row, const QString& value);
  void setForceForBlock(int row, bool include);

  bool ModelReady = false;

  // The edit guard: the model property an edit of the field on the row changes, empty when the
  // edit is refused. Runs (while ModelReady) before any cell of the grid changes; without a
  // guard every edit passes under the column's own name.
  std::function<QString(int row, const QString& field)> editGuard;
  // Runs the guard for an edit of the field; true when the edit may go on.
  bool startEdit(int row, const QString& field);
  QString EditedProperty;

  // An edit made by a program (auto-marking, the catalogue): the fields are written as one
  // post that names its model property itself, whatever column the grid has in focus. False when
  // they are not stored (another program holds the database...): the row keeps what is stored,
  // a box says why, and the write-back hears nothing.
  bool postEdit(int row, const QVariantHash& values, const PostedEdit& edit);
  // Fields of one row as a program writes them.
  struct RowEdit {
    int row = -1;
    QVariantHash values;
    PostedEdit edit;  // its oldValues are filled when stored
  };
  // Writes the edits all or none (one transaction). True when stored; else every row keeps what
  // is stored and a box says why, then what it means (unstored): another program holds the
  // database, or a text is longer than its column holds (the box names the limit). The
  // write-back hears of none: announce() tells it of each.
  bool storeEdits(std::span<RowEdit> edits, const QString& unstored = QStringLiteral("Ничего не сохранено."));
  void announce(const RowEdit& edit);
  // Write-backs that failed since the model was made (programmatic edits compare it).
  int writeBackFailures = 0;
  // Puts fields back without writing them to the model (a write-back that failed); false, with
  // a box saying why, when the database refuses them.
  bool restoreRow(int row, const QVariantHash& values);
  // A row whose mass an edit cleared (a profile from the catalogue): its mass cells show that
  // the mass comes with the next read of the model, not the mass it had.
  bool awaitsRead(int row) const;

 signals:
  // A row was written (edits, forces): the write-back to the model listens here.
  void rowPosted(int row, const tarsel::PostedEdit& edit);

 private:
  void loadRoles(platform::db::Connection& own);
  QVariant rawValue(int row, int fieldIndex) const;
  bool writeField(int row, const QString& field, const QVariant& value, const QString& property);
  bool setCell(const QModelIndex& index, const QVariant& value, int role);
  void writeRow(int row, const QVariantHash& values);
  // The mark fields of the edits on main-part rows, by mark (mprefix_mpn).
  QHash<QString, QVariantHash> markFieldsOf(std::span<const RowEdit> edits) const;
  // Writes the mark fields into every other row of each mark, the rows the structure filter
  // hides included.
  void writeMarkRows(const QHash<QString, QVariantHash>& marks);
  // Writes the edits, and a main-part row's mark fields into the rest of its mark, all or none;
  // false after telling what the database refused and then `outcome`.
  bool writeEdits(std::span<const RowEdit> edits, const QString& outcome);
  void tellUnstored(const platform::db::DbError& e, const QString& outcome);
  int fieldIndexOf(const QString& field) const;
  void rebuild(const std::function<void()>& change);
  void renumberSortt(const std::vector<int>& rows, const std::vector<int>& oldSortt);
  void reopenTable();
  void noteClearedMass(int row, const QVariantHash& values);
  QString overlongText(std::span<const RowEdit> edits) const;

  platform::db::Connection* own_ = nullptr;
  std::unique_ptr<platform::db::Recordset> table_;
  mutable QHash<QString, int> fieldIndexes_;  // recordset field of a name, -1 when absent
  QHash<QString, int> textLengths_;           // allm's declared text lengths (text_limits.h)
  QHash<QString, QString> roleByKey_;
  QStringList roleKeys_, roleNames_;
  QHash<QString, QString> materialByKey_;
  QStringList materialKeys_, materialNames_;
  GridLook look_;
  int sortMode_ = SortNone;
  bool structureFilter_ = false;
  int profileEditorRow_ = -1;
  QSet<QString> awaitingRead_;  // HANDLER of the rows whose mass waits for the next read
};

}  // namespace tarsel
