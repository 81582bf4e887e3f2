// Writing rules to the rule database.
#include "zelmo/saving/rule_writer.h"

#include "platform/db/db.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "zelmo/language/function_names.h"
#include "zelmo/rulebase/stored_form.h"

#include <algorithm>
#include <optional>

namespace zelmo::saving {

using platform::db::Connection;
using platform::db::PreparedStatement;
using platform::db::Transaction;

namespace {

// The part columns in editor order.
const char* const kPartColumns[10] = {"P", "Q", "D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF"};

QVariant blankWhenEmpty(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// The value of a part in its stored form: Null when it holds nothing.
QVariant formValue(const QString& part) {
  return part.trimmed().isEmpty() ? QVariant() : QVariant(language::storedFunctionNames(part));
}

// The parts of a rule's RulesNew row as they are stored (Null as an invalid value), in editor order.
using StoredParts = std::array<QVariant, 10>;

// What a part is written as. A part whose tokens are those the row holds already (the user did
// not change it, or changed it back) keeps the row's text byte for byte, however that text was
// laid out: a save rewrites only what was changed.
QVariant partValue(const QString& part, const QVariant& stored, const QString& partName) {
  QVariant value = formValue(part);
  if (stored.isValid() && formValue(rulebase::storedPartForm(stored.toString(), partName).text) == value) return stored;
  return value;
}

QVariantList rulesNewValues(const QString& category, const RuleSaveRecord& record, const StoredParts& stored = {}) {
  QVariantList values{blankWhenEmpty(record.jointName), blankWhenEmpty(record.contents)};
  values.reserve(18);
  for (size_t part = 0; part < record.parts.size(); ++part)
    values << partValue(record.parts[part], stored[part], QString::fromLatin1(kPartColumns[part]));
  values << blankWhenEmpty(record.ownerText) << std::max<int32_t>(record.bitmapKey, 0) << record.version << category;
  return values;
}

QString rulesNewAssignments() {
  QStringList columns{"JointName", "Contents"};
  for (const char* part : kPartColumns) columns << QString::fromLatin1(part);
  columns << "OwnerText" << "BitmapKey" << "Version" << "Subtypename";
  return columns.join(u',');
}

QString rulesNewSets() {
  QStringList sets = rulesNewAssignments().split(u',');
  for (QString& column : sets) column += QStringLiteral(" = ?");
  return "update RulesNew set " + sets.join(u',');
}

// Updates the first row of the rule found through the JointID index: the usual case in one
// statement; 0 rows when only the full case fold would find the rule, or nothing does.
QString byIndexedId(const QString& table) {
  return " where rowid = (select rowid from " + table + " where JointID = ? order by rowid limit 1)";
}

// The key and the parts of the rule's first RulesNew row, found as firstKey finds it.
QString storedRowQuery(const QString& where) {
  QStringList columns{"rowid"};
  for (const char* part : kPartColumns) columns << QString::fromLatin1(part);
  return "select " + columns.join(u',') + " from RulesNew where " + where + " order by rowid limit 1";
}

// The first row of the rule. The column's own collation folds Latin letters only and has an
// index: it finds the usual rule at once; the full case fold (Cyrillic too) reads the whole
// table and runs only when that finds nothing.
QVariant firstKey(Connection& connection, const QString& table, const QString& id) {
  const QVariant key = connection.scalar("select rowid from " + table + " where JointID = ? order by rowid limit 1", {id});
  if (key.isValid() && !key.isNull()) return key;
  return connection.scalar("select rowid from " + table + " where ulower(JointID) = ulower(?) order by rowid limit 1",
                           {id});
}

}  // namespace

// The statements of the usual save, an update of rows that are there, prepared once; the rest
// is rare and prepared when it comes.
struct RuleRowWriter::Statements {
  explicit Statements(Connection& c)
      : connection(c),
        storedRow(c, storedRowQuery("JointID = ?")),
        updateRulesNew(c, rulesNewSets() + " where rowid = ?"),
        updateRules2nd(c, "update Rules2nd set JointName = ?, Subtypename = ?" + byIndexedId("Rules2nd")) {}
  Connection& connection;
  PreparedStatement storedRow;
  PreparedStatement updateRulesNew;
  PreparedStatement updateRules2nd;
};

namespace {

// The rule's RulesNew row: its key and its parts as stored.
struct StoredRow {
  QVariant key;
  StoredParts parts;
};

std::optional<StoredRow> readStoredRow(platform::db::Reader reader) {
  if (!reader.next()) return std::nullopt;
  StoredRow row{reader.value(0), {}};
  for (int part = 0; part < int(row.parts.size()); ++part) row.parts[size_t(part)] = reader.value(part + 1);
  return row;
}

// The column's own collation finds the usual rule through the index; the full case fold
// (Cyrillic too) reads the whole table and runs only when that finds nothing.
std::optional<StoredRow> storedRow(Connection& connection, PreparedStatement& byIndex, const QString& id) {
  if (std::optional<StoredRow> row = readStoredRow(byIndex.query({id}))) return row;
  return readStoredRow(platform::db::Reader(connection, storedRowQuery("ulower(JointID) = ulower(?)"), {id}));
}

}  // namespace

RuleRowWriter::RuleRowWriter(Connection& rules) : statements_(std::make_unique<Statements>(rules)) {}
RuleRowWriter::~RuleRowWriter() = default;

RowChange RuleRowWriter::write(const QString& id, const QString& category, const RuleSaveRecord& record,
                               WriteMode mode) {
  Statements& s = *statements_;
  const bool empty = std::all_of(record.parts.begin(), record.parts.end(),
                                 [](const QString& part) { return part.trimmed().isEmpty(); });
  const QString second = blankWhenEmpty(record.jointName2nd).toString();
  const std::optional<StoredRow> stored = storedRow(s.connection, s.storedRow, id);
  RowChange change = RowChange::None;
  if (empty) {
    if (stored && mode == WriteMode::Edit) {
      s.connection.execute("delete from RulesNew where rowid = ?", {stored->key});
      change = RowChange::Deleted;
    }
  } else if (stored) {
    s.updateRulesNew.execute(rulesNewValues(category, record, stored->parts) << stored->key);
    change = RowChange::Updated;
  } else {
    QVariantList values = rulesNewValues(category, record);
    values.prepend(id);
    s.connection.execute("insert into RulesNew (JointID," + rulesNewAssignments() + ") values (?" +
                             QStringLiteral(",?").repeated(values.size() - 1) + ")",
                         values);
    change = RowChange::Inserted;
  }
  if (s.updateRules2nd.execute({second, category, id}) == 0) writeRules2nd(id, category, second);
  return change;
}

void RuleRowWriter::writeRules2nd(const QString& id, const QString& category, const QString& jointName2nd) {
  Statements& s = *statements_;
  const QVariant key = firstKey(s.connection, "Rules2nd", id);
  if (key.isValid() && !key.isNull())
    s.connection.execute("update Rules2nd set JointName = ?, Subtypename = ? where rowid = ?", {jointName2nd, category, key});
  else
    s.connection.execute("insert into Rules2nd (JointID, JointName, Subtypename) values (?, ?, ?)",
                         {id, jointName2nd, category});
}

RowChange writeRule(const ConnectionStringLookup& connectionString, const QString& id, const QString& category,
                    const RuleSaveRecord& record, WriteMode mode) {
  Connection connection(connectionString(db_names::kRules));
  Transaction transaction(connection);
  const RowChange change = RuleRowWriter(connection).write(id, category, record, mode);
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
  addCategoryRow(connection, name, description);
}

void addCategoryRow(Connection& connection, const QString& name, const QString& description) {
  connection.execute("insert into RulesSubtypes (Subtypename, Description) values (?, ?)",
                     {name, description.isEmpty() ? QStringLiteral("-") : description});
}

}  // namespace zelmo::saving
