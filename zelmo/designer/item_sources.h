// Where combo and list items take their entries from: sources checked against the table
// catalogue and the tables' column types, and the typed values of edit boxes.
#pragma once

#include "zelmo/designer/dialog_page.h"
#include "zelmo/language/host_databases.h"
#include "zelmo/language/reference_lists.h"

#include <functional>

namespace zelmo::designer {

inline const QString kNoSource = QStringLiteral("None");

// A column of a source table with its ADO type code.
struct SourceColumn {
  QString name;
  int adoType = 0;
};
// ADO column types that count as text (200, 201, 202), and those a combo's key may have: text
// or a whole number (2, 3).
bool isTextColumnType(int adoType);
bool isKeyColumnType(int adoType);
// Reads the columns of a catalogued table; throws platform::db::DbError when it cannot.
using SourceColumnReader = std::function<QList<SourceColumn>(const QString& database, const QString& table)>;
// The reader over the host databases, one connection per call; no table name reaches SQL
// unchecked or unquoted.
SourceColumnReader hostColumnReader(ConnectionStringLookup connectionString);

// Messages that explain why a table cannot feed a combo box.
enum class ComboProblem { NoKey = 114, KeyNotText = 115, NoName = 116, NameNotText = 117 };

struct ComboSource {
  QString source = kNoSource;  // normalised as the catalogue writes it, or "None"
  QString table;               // the catalogued table judged; empty when the catalogue has none
  QString nameColumn;          // "RUNBEZEICHNUNG" / "RUNNAME" as the table spells it
  QList<ComboProblem> problems;
  QString failedDatabase;      // the database whose reading failed, when one did
  QString failure;             // its error text
  bool usable() const { return source != kNoSource; }
};

// A combo source ("Database.Table" or "Table"): usable when the catalogue has the table (in
// the named database, when one is named) with a text or whole-number KEY and a text RunBezeichnung
// or RunName column (the first in column order). A failed read is reported, never thrown.
ComboSource validateComboSource(const QString& source, const QList<language::TableListEntry>& catalogue,
                                const SourceColumnReader& readColumns);

// The lines explaining a combo table's problems: the table, a blank and the message.
QString comboProblemText(const QString& table, const QList<ComboProblem>& problems,
                         const std::function<QString(int)>& message);

// A list source as the catalogue writes the table's name (case ignored), or "None".
QString resolveListTable(const QString& name, const QList<language::TableListEntry>& catalogue);

// The source a list's value row shows when the designer opens: the table as the catalogue
// writes it; otherwise the source as stored, so opening never rewrites a rule.
QString openingSource(const QString& stored, const QString& validated);

// The value rows' sources as the designer opens: a combo its checked source ("None" when its
// table does not serve or cannot be read), a list its table, every other item "None"; token 8
// keeps the stored text. Returns the combos whose catalogued tables do not serve, in item order.
QList<ComboSource> fillOpeningSources(DialogPage& page, const QList<language::TableListEntry>& catalogue,
                                      const SourceColumnReader& readColumns);

// What the designer says at opening about combos whose tables do not serve, in one box: each
// table's problem lines (114 to 117) or, for a table that could not be read, its database, the
// driver's text and that the check is not OK (62); each table once.
QString openingProblemText(const QList<ComboSource>& unusable, const std::function<QString(int)>& message);

// The kinds an edit box's value is typed as in the value picker.
enum class ValueKind { Integer, Double, String, Sql };
// The kind of a typed value ("i12", "d2.5", "sabc", "sqlselect ..."); nullopt for another letter.
std::optional<ValueKind> typedValueKind(const QString& typedValue);
// A new value typed in the picker under a kind: the typed value ("i" + 12), or nullopt when the
// text is no value of that kind (an empty text is accepted under every kind).
std::optional<QString> typedValue(ValueKind kind, const QString& text);
// Sets item k's (from 1) value from a typed value; an Integer, Double, SQL or String value also
// makes the item an edit box of that kind. False when the typed value has no known kind.
bool setItemValue(DialogPage& page, int item, const QString& typedValue);
// The value picker's answer applied to item `item` (from 1): the value and the kind the user
// chose, never guessed from the text (a String may begin with "ql"); an SQL value is the bare
// statement. The item becomes an edit box of that kind. False when the item does not exist.
bool setItemValue(DialogPage& page, int item, ValueKind kind, const QString& value);

}  // namespace zelmo::designer
