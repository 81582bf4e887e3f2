// The designer's source and value pickers: a table for a combo or list item, a record key for a
// combo, and a typed value for an edit box. Each returns nullopt when the user cancels.
#pragma once

#include "zelmo/designer/source_choices.h"
#include "zelmo/prompts/prompt_dialogs.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::designer_ui {

using designer::TableChoice;
using designer::ValueKind;
using prompts::TextLookup;

// Shows the database error box: the database, what happens now (7 the records are not shown,
// 8 the check is not OK) and the driver's text.
using DbErrorReporter = std::function<void(const QString& database, int consequence, const QString& detail)>;

// What the pickers need: the table catalogue, the host databases and the program's texts.
struct SourceContext {
  QList<language::TableListEntry> catalogue;
  designer::SourceColumnReader readColumns;
  designer::ComboRecordReader readRecords;
  TextLookup caption;  // CaptionTexts
  TextLookup message;  // MessageTexts
  DbErrorReporter dbError;
  platform::settings::SettingsStore* settings = nullptr;  // where the pickers leave their positions
};
// The context over the host databases; without a reporter, failures show a plain error box.
SourceContext hostSourceContext(QList<language::TableListEntry> catalogue, ConnectionStringLookup connectionString,
                                TextLookup caption, TextLookup message, DbErrorReporter dbError = {});

// The table picker: a sorted list of tables, the chosen one in a read-only box.
class TablePicker : public QDialog {
 public:
  TablePicker(const QList<TableChoice>& choices, const TableChoice& current, const SourceContext& context,
              QWidget* parent = nullptr);
  QListWidget* list() const { return list_; }
  QLineEdit* tableBox() const { return table_; }
  // The table chosen with OK; nullopt when none (Cancel, or OK with no table).
  std::optional<TableChoice> chosen() const;
  void choose(const QString& table);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<TableChoice> choices_;
  TableChoice picked_;
  QListWidget* list_;
  QLineEdit* table_;
};

// Shows the table picker; nullopt = Cancel or nothing chosen.
std::optional<TableChoice> pickTable(QWidget* parent, const QList<TableChoice>& choices, const TableChoice& current,
                                     const SourceContext& context);
// The tables that can feed a combo, then the picker on the current source. A catalogue or
// database failure is shown in the database error box and the picker offers what was read.
std::optional<TableChoice> chooseComboTable(QWidget* parent, const QString& currentSource, const SourceContext& context);
// Every catalogued table, then the picker on the current table.
std::optional<TableChoice> chooseListTable(QWidget* parent, const QString& currentTable, const SourceContext& context);

// The record picker: a grid of key and name, the chosen key in a read-only box.
class RecordPicker : public QDialog {
 public:
  RecordPicker(const QList<designer::ComboRecord>& records, const QString& currentKey, const SourceContext& context,
               QWidget* parent = nullptr);
  QTableWidget* grid() const { return grid_; }
  QLineEdit* keyBox() const { return key_; }
  void chooseRow(int row);
  // The key as the combo stores it (quoted when it holds a blank).
  QString chosenKey() const;

 private:
  QTableWidget* grid_;
  QLineEdit* key_;
};

// The records of the combo's table, then the picker; nullopt = Cancel. A failed read shows the
// database error box and the picker offers what was loaded.
std::optional<QString> chooseComboRecord(QWidget* parent, const TableChoice& table, const QString& currentKey,
                                         const SourceContext& context);

// A value and the kind the user chose for it.
struct TypedValue {
  ValueKind kind = ValueKind::String;
  QString value;
  bool operator==(const TypedValue&) const = default;
};

// The value picker: the old typed value, the new value and its kind ("Int", "Dou", "Str", "SQL").
class ValuePicker : public QDialog {
 public:
  ValuePicker(const QString& oldTypedValue, std::optional<ValueKind> kind, const SourceContext& context,
              QWidget* parent = nullptr);
  QLineEdit* oldBox() const { return old_; }
  QLineEdit* newBox() const { return new_; }
  QComboBox* kindBox() const { return kinds_; }
  // "to new": the old value without its kind letter.
  void copyOldValue();
  // OK: accepts a value of the chosen kind, else says "Bad type of value" and stays open.
  void confirm();
  const std::optional<TypedValue>& result() const { return result_; }

 private:
  const SourceContext& context_;
  std::optional<ValueKind> kind_;  // the item's kind as the picker opened
  QLineEdit* old_;
  QLineEdit* new_;
  QComboBox* kinds_;
  std::optional<TypedValue> result_;
};

// Shows the value picker on a typed value ("i12", "sqlselect ..."); nullopt = Cancel.
std::optional<TypedValue> pickItemValue(QWidget* parent, const QString& oldTypedValue, std::optional<ValueKind> kind,
                                        const SourceContext& context);

}  // namespace zelmo::designer_ui
