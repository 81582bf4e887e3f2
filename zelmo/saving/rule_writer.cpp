// Writing rules to the rule database.
#include "zelmo/saving/rule_writer.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "zelmo/saving/stored_form.h"

#include <algorithm>

namespace zelmo::saving {

using platform::db::Connection;
using platform::db::Reader;
using platform::db::Transaction;

namespace {

// The part columns in editor order.
const char* const kPartColumns[10] = {"P", "Q", "D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF"};

QVariant blankWhenEmpty(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

QVariant partValue(const QString& part) {
  return part.trimmed().isEmpty() ? QVariant() : QVariant(rewriteFunctionTokens(part));
}

QVariantList rulesNewValues(const QString& category, const RuleSaveRecord& record) {
  QVariantList values{blankWhenEmpty(record.jointName), blankWhenEmpty(record.contents)};
  for (const QString& part : record.parts) values << partValue(part);
  values << blankWhenEmpty(record.ownerText) << std::max<int32_t>(record.bitmapKey, 0) << record.version << category;
  return values;
}

QString rulesNewAssignments() {
  QStringList columns{"JointName", "Contents"};
  for (const char* part : kPartColumns) columns << QString::fromLatin1(part);
  columns << "OwnerText" << "BitmapKey" << "Version" << "Subtypename";
  return columns.join(u',');
}

QVariant firstKey(Connection& connection, const QString& table, const QString& id) {
  return connection.scalar("select rowid from " + table + " where ulower(JointID) = ulower(?) order by rowid limit 1",
                           {id});
}

void writeRules2ndRow(Connection& connection, const QString& id, const QString& category,
                      const QString& jointName2nd) {
  const QVariant key = firstKey(connection, "Rules2nd", id);
  if (key.isValid() && !key.isNull())
    connection.execute("update Rules2nd set JointName = ?, Subtypename = ? where rowid = ?",
                       {blankWhenEmpty(jointName2nd), category, key});
  else
    connection.execute("insert into Rules2nd (JointID, JointName, Subtypename) values (?, ?, ?)",
                       {id, blankWhenEmpty(jointName2nd), category});
}

}  // namespace

RowChange writeRule(const ConnectionStringLookup& connectionString, const QString& id, const QString& category,
                    const RuleSaveRecord& record, WriteMode mode) {
  Connection connection(connectionString(db_names::kRules));
  Transaction transaction(connection);
  const QVariant key = firstKey(connection, "RulesNew", id);
  const bool hasRow = key.isValid() && !key.isNull();
  const bool empty = std::all_of(record.parts.begin(), record.parts.end(),
                                 [](const QString& part) { return part.trimmed().isEmpty(); });
  RowChange change = RowChange::None;
  if (empty) {
    if (hasRow && mode == WriteMode::Edit) {
      connection.execute("delete from RulesNew where rowid = ?", {key});
      change = RowChange::Deleted;
    }
  } else {
    QVariantList values = rulesNewValues(category, record);
    if (hasRow) {
      QStringList sets = rulesNewAssignments().split(u',');
      for (QString& column : sets) column += QStringLiteral(" = ?");
      values << key;
      connection.execute("update RulesNew set " + sets.join(u',') + " where rowid = ?", values);
      change = RowChange::Updated;
    } else {
      values.prepend(id);
      connection.execute("insert into RulesNew (JointID," + rulesNewAssignments() + ") values (?" +
                             QStringLiteral(",?").repeated(values.size() - 1) + ")",
                         values);
      change = RowChange::Inserted;
    }
  }
  writeRules2ndRow(connection, id, category, record.jointName2nd);
  transaction.commit();
  return change;
}

int deleteRuleRows(const ConnectionStringLookup& connectionString, const QString& id) {
  Connection connection(connectionString(db_names::kRules));
  Transaction transaction(connection);
  const int removed = connection.execute("delete from RulesNew where ulower(JointID) = ulower(?)", {id});
  connection.execute("delete from Rules2nd where ulower(JointID) = ulower(?)", {id});
  transaction.commit();
  return removed;
}

bool renameRuleRows(const ConnectionStringLookup& connectionString, const QString& oldId, const QString& newId) {
  Connection connection(connectionString(db_names::kRules));
  Transaction transaction(connection);
  const QVariant rulesNewKey = firstKey(connection, "RulesNew", oldId);
  const QVariant rules2ndKey = firstKey(connection, "Rules2nd", oldId);
  const bool hasNew = rulesNewKey.isValid() && !rulesNewKey.isNull();
  const bool has2nd = rules2ndKey.isValid() && !rules2ndKey.isNull();
  if (!hasNew && !has2nd) return false;
  if (hasNew) {
    // Every column but the first (the counter) is copied.
    QStringList columns = connection.columnNames("RulesNew").mid(1);
    columns.removeIf([](const QString& c) { return c.compare(u"JointID", Qt::CaseInsensitive) == 0; });
    const QString list = columns.join(u',');
    connection.execute("insert into RulesNew (JointID," + list + ") select ?," + list + " from RulesNew where rowid = ?",
                       {newId, rulesNewKey});
  }
  if (has2nd)
    connection.execute("insert into Rules2nd (JointID, JointName, Subtypename) "
                       "select ?, JointName, Subtypename from Rules2nd where rowid = ?",
                       {newId, rules2ndKey});
  connection.execute("delete from RulesNew where ulower(JointID) = ulower(?)", {oldId});
  connection.execute("delete from Rules2nd where ulower(JointID) = ulower(?)", {oldId});
  transaction.commit();
  return true;
}

void addCategoryRow(const ConnectionStringLookup& connectionString, const QString& name, const QString& description) {
  Connection connection(connectionString(db_names::kRules));
  connection.execute("insert into RulesSubtypes (Subtypename, Description) values (?, ?)",
                     {name, description.isEmpty() ? QStringLiteral("-") : description});
}

}  // namespace zelmo::saving
