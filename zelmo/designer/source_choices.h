// What the source pickers offer: the tables that can feed a combo box or a list, and the
// records of a combo's table, read from the catalogued host databases.
#pragma once

#include "zelmo/designer/item_display.h"
#include "zelmo/designer/item_sources.h"

#include <optional>

namespace zelmo::designer {

// One table offered or chosen.
struct TableChoice {
  QString table;
  QString database;    // logical name of a catalogued host database
  QString nameColumn;  // "RunBezeichnung" / "RunName" as the table spells it; empty for lists
  bool operator==(const TableChoice&) const = default;
};

// A failed read of a host database: which one, and the driver's text.
struct SourceFailure {
  QString database;
  QString detail;
};

struct TableChoices {
  QList<TableChoice> tables;
  std::optional<SourceFailure> failure;  // the first database that could not be read
};

// The catalogued tables that can feed a combo box (a text or whole-number KEY and a text
// RunBezeichnung or RunName column, RunBezeichnung preferred), in catalogue order. A table
// whose columns cannot be read is left out and the first failure reported.
TableChoices comboTableChoices(const QList<language::TableListEntry>& catalogue, const SourceColumnReader& readColumns);
// Every catalogued table, for a list.
QList<TableChoice> listTableChoices(const QList<language::TableListEntry>& catalogue);

// The table the picker opens on: a source "Database.Table" is found in that database only, a
// bare table in the first database that catalogues it; nullopt when the catalogue has none.
std::optional<TableChoice> catalogueChoice(const QString& source, const QList<language::TableListEntry>& catalogue);

// One record of a combo's table: its key and its name.
struct ComboRecord {
  QString key;
  QString name;
};
// Reads the KEY and name column of a catalogued table, in table order; throws
// platform::db::DbError when it cannot. The names reach SQL only checked and quoted.
using ComboRecordReader = std::function<QList<ComboRecord>(const TableChoice& table)>;
ComboRecordReader hostRecordReader(ConnectionStringLookup connectionString);

// Judging over the table catalogue: a combo source must feed a combo box, a list's table be
// catalogued. A source whose table cannot be read is not judged wrong (it is unvalidated, and
// the colours must not blame the rule for a database failure); nothing is thrown.
SourceJudge catalogueJudge(QList<language::TableListEntry> catalogue, SourceColumnReader readColumns);

// A key as the combo stores it: in double quotes when it holds a blank.
QString storedComboKey(const QString& key);

}  // namespace zelmo::designer
