// Checking combo and list sources against the table catalogue, and the typed values of items.
#include "zelmo/designer/item_sources.h"

#include "platform/db/db.h"

#include <QRegularExpression>

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;
using language::TableListEntry;

// The first match in catalogue order wins, and an empty database matches every database. The
// pointer goes into the catalogue, which must outlive its use.
const TableListEntry* findEntry(const QList<TableListEntry>& catalogue, const QString& table, const QString& database) {
  for (const TableListEntry& entry : catalogue) {
    if (entry.name.compare(table, Qt::CaseInsensitive) != 0) continue;
    if (database.isEmpty() || entry.database.compare(database, Qt::CaseInsensitive) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

bool isTextColumnType(int adoType) { return adoType == 200 || adoType == 201 || adoType == 202; }
bool isKeyColumnType(int adoType) { return isTextColumnType(adoType) || adoType == 2 || adoType == 3; }

SourceColumnReader hostColumnReader(ConnectionStringLookup connectionString) {
  // The lookup is captured by copy, so the reader can be kept after this function returns.
  return [connectionString](const QString& database, const QString& table) {
    platform::db::Connection connection(connectionString(database));
    const QString name = connection.requireTable(table);
    // The limit of 0 fetches no rows; only the column names and types are needed.
    platform::db::Recordset columns(connection, u"select * from "_s + platform::db::quoteIdentifier(name) + u" limit 0"_s);
    QList<SourceColumn> read;
    for (int i = 0; i < columns.fieldCount(); ++i) read.append({columns.fieldName(i), int(columns.fieldType(i))});
    return read;
  };
}

// The result starts as "None" and gets a real source only at the end, after the catalogue lookup,
// the column read and both column checks have passed, so each early return leaves the combo
// unusable.
ComboSource validateComboSource(const QString& source, const QList<TableListEntry>& catalogue,
                                const SourceColumnReader& readColumns) {
  ComboSource result;
  // The first dot splits the text: "Sales.Parts" gives database "Sales" and table "Parts", and
  // further dots stay in the table name.
  const qsizetype dot = source.indexOf(u'.');
  const bool qualified = dot >= 0;
  // A qualified source stays in the database it names.
  const TableListEntry* entry =
      findEntry(catalogue, qualified ? source.mid(dot + 1) : source, qualified ? source.left(dot) : QString());
  // An empty table field tells callers that the catalogue has no such table, as opposed to a table
  // that does not serve.
  if (!entry) return result;
  // Set before the read, so a failure or a column problem can still name its table.
  result.table = entry->name;

  QList<SourceColumn> columns;
  try {
    columns = readColumns(entry->database, entry->name);
  } catch (const platform::db::DbError& error) {
    // A non-empty failedDatabase marks a failed read for fillOpeningSources and
    // openingProblemText. Only DbError is caught; other exceptions pass through.
    result.failedDatabase = entry->database;
    result.failure = error.message();
    return result;
  }
  const auto named = [&](auto test) { return std::find_if(columns.begin(), columns.end(), test); };
  const auto key = named([](const SourceColumn& c) { return c.name.compare(u"KEY", Qt::CaseInsensitive) == 0; });
  const auto name = named([](const SourceColumn& c) {
    return c.name.compare(u"RUNBEZEICHNUNG", Qt::CaseInsensitive) == 0 || c.name.compare(u"RUNNAME", Qt::CaseInsensitive) == 0;
  });
  // Key and name are judged independently, so one table can report two problems. The type is read
  // only after the test against end(), which must not be dereferenced.
  if (key == columns.end()) result.problems.append(ComboProblem::NoKey);
  else if (!isKeyColumnType(key->adoType)) result.problems.append(ComboProblem::KeyNotText);
  if (name == columns.end()) result.problems.append(ComboProblem::NoName);
  else if (!isTextColumnType(name->adoType)) result.problems.append(ComboProblem::NameNotText);
  if (!result.problems.isEmpty()) return result;
  // The form of the input is kept and only the spelling changes: "sales.parts" becomes
  // "Sales.Parts", and "parts" becomes "Parts" without a database.
  result.source = qualified ? entry->database + u'.' + entry->name : entry->name;
  result.nameColumn = name->name;
  return result;
}

QString comboProblemText(const QString& table, const QList<ComboProblem>& problems,
                         const std::function<QString(int)>& message) {
  QString text;
  // The enumerators' values are the message numbers, so NoKey asks for message 114; renumbering
  // them would change the texts shown.
  for (ComboProblem problem : problems) text += table + u' ' + message(int(problem)) + u'\r';
  return text;
}

QString resolveListTable(const QString& name, const QList<TableListEntry>& catalogue) {
  // The name is compared whole and not split at a dot, in whichever database the catalogue lists
  // first.
  const TableListEntry* entry = findEntry(catalogue, name, {});
  return entry ? entry->name : kNoSource;
}

QString openingSource(const QString& stored, const QString& validated) {
  return validated == kNoSource ? stored : validated;
}

QList<ComboSource> fillOpeningSources(DialogPage& page, const QList<TableListEntry>& catalogue,
                                      const SourceColumnReader& readColumns) {
  QList<ComboSource> unusable;
  // Padding comes first so that each item has a row; the reference taken in the loop then stays
  // valid, as nothing resizes the list there.
  if (page.values.size() < page.items.size()) page.values.resize(page.items.size());
  for (qsizetype i = 0; i < page.items.size(); ++i) {
    const DialogItem& item = page.items[i];
    QString& source = page.values[i].source;
    // An item whose type code has no kind is treated like an edit box and gets "None".
    switch (item.kind().value_or(ItemKind::EditString)) {
      case ItemKind::Combo: {
        const ComboSource checked = validateComboSource(item.source(), catalogue, readColumns);
        source = checked.source;
        // A source the catalogue does not know has neither problems nor a failed database, so it
        // becomes "None" without being reported.
        if (!checked.problems.isEmpty() || !checked.failedDatabase.isEmpty()) unusable.append(checked);
        break;
      }
      // A list whose table is not catalogued keeps its stored text here, where a combo would get
      // "None".
      case ItemKind::List: source = openingSource(item.source(), resolveListTable(item.source(), catalogue)); break;
      default: source = kNoSource; break;
    }
  }
  return unusable;
}

QString openingProblemText(const QList<ComboSource>& unusable, const std::function<QString(int)>& message) {
  QStringList told;
  QString text;
  for (const ComboSource& combo : unusable) {
    if (told.contains(combo.table, Qt::CaseInsensitive)) continue;
    told.append(combo.table);
    if (combo.failedDatabase.isEmpty()) text += comboProblemText(combo.table, combo.problems, message);
    else text += u"%1 DB : %2\r%3\r%4\r"_s.arg(combo.table, combo.failedDatabase, combo.failure, message(62));
  }
  return text;
}

std::optional<ValueKind> typedValueKind(const QString& typedValue) {
  if (typedValue.isEmpty()) return std::nullopt;
  switch (typedValue.front().toLower().unicode()) {
    case u'i': return ValueKind::Integer;
    case u'd': return ValueKind::Double;
    // The three-letter test separates "sqlselect 1" from "sabc". A string that begins with "ql"
    // therefore also reads as SQL, which is why the picker passes its kind explicitly.
    case u's': return typedValue.left(3).compare(u"sql", Qt::CaseInsensitive) == 0 ? ValueKind::Sql : ValueKind::String;
    default: return std::nullopt;
  }
}

std::optional<QString> typedValue(ValueKind kind, const QString& text) {
  static const QRegularExpression integer(u"^[+-]?\\d+$"_s);
  // Accepts "2.", ".5" and "1e-3", but not a lone "." or "e5".
  static const QRegularExpression decimal(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
  const QString value = text.trimmed();
  switch (kind) {
    case ValueKind::Integer:
      // Only the form is checked, a sign and digits, not the range.
      if (!value.isEmpty() && !integer.match(value).hasMatch()) return std::nullopt;
      return u'i' + value;
    case ValueKind::Double:
      if (!value.isEmpty() && !decimal.match(value).hasMatch()) return std::nullopt;
      return u'd' + value;
    // Strings are trimmed like the other kinds, so blanks at either end are lost.
    case ValueKind::String: return u's' + value;
    case ValueKind::Sql: return u"sql"_s + value;
  }
  return std::nullopt;
}

bool setItemValue(DialogPage& page, int item, const QString& typedValue) {
  const std::optional<ValueKind> kind = typedValueKind(typedValue);
  // An unknown kind returns false before the page is touched. The prefix is cut by kind:
  // "sqlselect 1" passes on "select 1", and "i12" passes on "12".
  return kind && setItemValue(page, item, *kind, typedValue.mid(*kind == ValueKind::Sql ? 3 : 1));
}

bool setItemValue(DialogPage& page, int item, ValueKind kind, const QString& value) {
  if (item < 1 || item > page.items.size()) return false;
  // Indexed by ValueKind, so the rows must keep that enum's order; the codes are the matching
  // ItemKind values.
  static const struct {
    const char16_t* type;
    int code;
  } kinds[] = {{u"Integer", 4}, {u"Double", 3}, {u"String", 9}, {u"SQL", 8}};
  const auto& chosen = kinds[int(kind)];
  // Rows missing before this item are added empty, so the index below is valid.
  if (page.values.size() < item) page.values.resize(item);
  // For SQL, itemValueText later puts this type's "s" before the stored "qlselect 1", which gives
  // "sqlselect 1" again.
  page.values[item - 1].type = QString::fromUtf16(chosen.type);
  // An SQL value keeps "ql" before its statement, as Q stores it ("sql" + statement).
  page.values[item - 1].value = kind == ValueKind::Sql ? u"ql"_s + value : value;
  // Changing the type token is what turns the item into the chosen edit box. A row too short to
  // have that token is left alone, since writing it would index past the end.
  if (page.items[item - 1].tokens.size() > DialogItem::Type) page.items[item - 1].setNumber(DialogItem::Type, chosen.code);
  return true;
}

}  // namespace zelmo::designer
