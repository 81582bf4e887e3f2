// The tables and records the designer's source pickers offer.
#include "zelmo/designer/source_choices.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <memory>

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;
using language::TableListEntry;

// Filters a table catalogue down to what can feed a combo box or a list, and reads a chosen combo
// table's records. Combo choices are checked against real column names and types through the
// supplied reader, while list choices need the catalogue alone. A choice carries the name column
// as the table spells it, and the record reader later looks that column up again on a fresh
// connection before it builds its query.
const SourceColumn* column(const QList<SourceColumn>& columns, QStringView name) {
  for (const SourceColumn& c : columns)
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

// Whether cached column names already rule a table out (an empty cache rules out nothing).
bool cacheLacksComboColumns(const TableListEntry& entry) {
  if (entry.columns.isEmpty()) return false;
  const auto has = [&](QStringView name) { return entry.columns.contains(name.toString(), Qt::CaseInsensitive); };
  // The cache holds names without types, so passing here only means the columns are worth reading.
  return !has(u"KEY") || (!has(u"RUNBEZEICHNUNG") && !has(u"RUNNAME"));
}

}  // namespace

TableChoices comboTableChoices(const QList<TableListEntry>& catalogue, const SourceColumnReader& readColumns) {
  TableChoices choices;
  for (const TableListEntry& entry : catalogue) {
    if (cacheLacksComboColumns(entry)) continue;
    QList<SourceColumn> columns;
    try {
      columns = readColumns(entry.database, entry.name);
    } catch (const platform::db::DbError& error) {
      // Only the first failure is kept, but the loop goes on, so one unreadable database does not
      // hide the tables of the others.
      if (!choices.failure) choices.failure = SourceFailure{entry.database, error.message()};
      continue;
    }
    const SourceColumn* key = column(columns, u"KEY");
    const SourceColumn* name = column(columns, u"RUNBEZEICHNUNG");
    // The fallback depends on the column being absent, not on its type: a RUNBEZEICHNUNG that is
    // not text rules the table out even beside a text RUNNAME.
    if (!name) name = column(columns, u"RUNNAME");
    if (key && name && isKeyColumnType(key->adoType) && isTextColumnType(name->adoType))
      choices.tables.append({entry.name, entry.database, name->name});
  }
  return choices;
}

QList<TableChoice> listTableChoices(const QList<TableListEntry>& catalogue) {
  QList<TableChoice> choices;
  for (const TableListEntry& entry : catalogue) choices.append({entry.name, entry.database, {}});
  return choices;
}

std::optional<TableChoice> catalogueChoice(const QString& source, const QList<TableListEntry>& catalogue) {
  // The first dot splits the source, so "A.B.C" means table "B.C" in database "A".
  const qsizetype dot = source.indexOf(u'.');
  const QString table = dot >= 0 ? source.mid(dot + 1) : source;
  const QString database = dot >= 0 ? source.left(dot) : QString();
  for (const TableListEntry& entry : catalogue) {
    if (entry.name.compare(table, Qt::CaseInsensitive) != 0) continue;
    if (database.isEmpty() || entry.database.compare(database, Qt::CaseInsensitive) == 0)
      return TableChoice{entry.name, entry.database, {}};
  }
  return std::nullopt;
}

ComboRecordReader hostRecordReader(ConnectionStringLookup connectionString) {
  return [connectionString](const TableChoice& choice) {
    platform::db::Connection connection(connectionString(choice.database));
    const QString table = connection.requireTable(choice.table);
    const QStringList columns = connection.columnNames(table);
    // Finds the column's actual spelling, so that the quoted name in the query matches the table,
    // and stops with an error before any query runs if it is missing.
    const auto exact = [&](const QString& name) {
      for (const QString& c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0) return c;
      throw platform::db::DbError(u"Table %1 has no column %2"_s.arg(table, name));
    };
    // Identifiers cannot be bound as parameters, so they go into the text quoted. Passing all
    // three to one arg call keeps a "%1" inside a name from being replaced in turn.
    platform::db::Reader reader(connection, u"select %1, %2 from %3"_s.arg(platform::db::quoteIdentifier(exact(u"Key"_s)),
                                                                        platform::db::quoteIdentifier(exact(choice.nameColumn)),
                                                                        platform::db::quoteIdentifier(table)));
    QList<ComboRecord> records;
    while (reader.next()) records.append({reader.text(0), reader.text(1)});
    return records;
  };
}

SourceJudge catalogueJudge(QList<TableListEntry> catalogue, SourceColumnReader readColumns) {
  // Both functions hold this one catalogue, which therefore lives as long as either of them and
  // does not follow later changes to the caller's list.
  auto shared = std::make_shared<const QList<TableListEntry>>(std::move(catalogue));
  return {[shared, readColumns](const QString& source) {
            const ComboSource checked = validateComboSource(source, *shared, readColumns);
            return checked.usable() || !checked.failedDatabase.isEmpty();
          },
          [shared](const QString& table) { return resolveListTable(table, *shared) != kNoSource; }};
}

// Only the space character counts: A 1 is stored as "A 1" in quotes, while A1 stays as it is.
QString storedComboKey(const QString& key) { return key.contains(u' ') ? u'"' + key + u'"' : key; }

}  // namespace zelmo::designer
