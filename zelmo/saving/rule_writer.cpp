// Writing rules to the rule database.
#include "zelmo/saving/rule_writer.h"

#include "platform/db/db.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "zelmo/language/function_names.h"
#include "zelmo/rulebase/stored_form.h"

#include <algorithm>
#include <utility>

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

// The columns of rulesNewValues, in their order.
QString rulesNewAssignments() { return rulebase::rulesNewWritten().join(u','); }

QString rulesNewSets() {
  QStringList sets = rulesNewAssignments().split(u',');
  for (QString& column : sets) column += QStringLiteral(" = ?");
  return "update RulesNew set " + sets.join(u',');
}

bool holds(const QVariant& key) { return key.isValid() && !key.isNull(); }

}  // namespace

// The statements of the usual save, the reads of the rows and the updates of rows that are
// there, prepared once; the rest is rare and prepared when it comes.
struct RuleRowWriter::Statements {
  explicit Statements(Connection& c)
      : connection(c),
        bothRows(
            c, "select n.rowid, " + prefixed("n.", rulebase::rulesNewWritten()) + ", s.rowid, " +
                   prefixed("s.", rulebase::rules2ndWritten()) +
                   " from RulesNew n left join Rules2nd s on s.rowid = (select rowid from Rules2nd where JointID = ?1 "
                   "order by rowid limit 1) where n.JointID = ?1 order by n.rowid limit 1"),
        rulesNew(c, QStringLiteral("RulesNew"), rulesNewAssignments()),
        rules2nd(c, QStringLiteral("Rules2nd"), rulebase::rules2ndWritten().join(u',')),
        updateRulesNew(c, rulesNewSets() + " where rowid = ?"),
        updateRules2nd(c, "update Rules2nd set JointName = ?, Subtypename = ? where rowid = ?") {}
  static QString prefixed(const QString& table, const QStringList& columns) {
    return table + columns.join(QStringLiteral(", ") + table);
  }
  Connection& connection;
  // The usual rule in one statement: both rows found through the indexes.
  PreparedStatement bothRows;
  rulebase::FirstRow rulesNew;
  rulebase::FirstRow rules2nd;
  PreparedStatement updateRulesNew;
  PreparedStatement updateRules2nd;
};

RuleRowWriter::RuleRowWriter(Connection& rules) : statements_(std::make_unique<Statements>(rules)) {}
RuleRowWriter::~RuleRowWriter() = default;

namespace {

// The rows read: the keys, the parts of the RulesNew row (its written columns from column 1 on)
// and the stamp.
StoredRows storedRows(const platform::db::Reader* rulesNew, rulebase::ReadRow rules2nd) {
  StoredRows stored;
  if (rulesNew) {
    stored.rulesNewKey = rulesNew->value(0);
    for (size_t part = 0; part < stored.parts.size(); ++part)
      stored.parts[part] = rulesNew->value(1 + rulebase::kWrittenParts + int(part));
  }
  if (rules2nd.reader) stored.rules2ndKey = rules2nd.reader->value(rules2nd.from - 1);
  stored.stamp = rulebase::stampOf({rulesNew, 1}, rules2nd);
  return stored;
}

}  // namespace

StoredRows RuleRowWriter::read(const QString& id) {
  Statements& s = *statements_;
  const int rules2ndKey = 1 + int(rulebase::rulesNewWritten().size());
  if (platform::db::Reader both = s.bothRows.query({id}); both.next() && !both.isNull(rules2ndKey))
    return storedRows(&both, {&both, rules2ndKey + 1});
  const platform::db::Reader* rulesNew = s.rulesNew.find(id);
  const platform::db::Reader* rules2nd = s.rules2nd.find(id);
  StoredRows stored = storedRows(rulesNew, {rules2nd, 1});
  s.rulesNew.release();
  s.rules2nd.release();
  return stored;
}

RowChange RuleRowWriter::write(const QString& id, const QString& category, const RuleSaveRecord& record, WriteMode mode,
                               const StoredRows& stored, rulebase::RuleStamp* written) {
  Statements& s = *statements_;
  const bool empty = std::all_of(record.parts.begin(), record.parts.end(),
                                 [](const QString& part) { return part.trimmed().isEmpty(); });
  const QString second = blankWhenEmpty(record.jointName2nd).toString();
  QVariantList rulesNew;  // the values written into the RulesNew row
  RowChange change = RowChange::None;
  if (empty) {
    if (holds(stored.rulesNewKey) && mode == WriteMode::Edit) {
      s.connection.execute("delete from RulesNew where rowid = ?", {stored.rulesNewKey});
      change = RowChange::Deleted;
    }
  } else if (holds(stored.rulesNewKey)) {
    rulesNew = rulesNewValues(category, record, stored.parts);
    s.updateRulesNew.execute(QVariantList(rulesNew) << stored.rulesNewKey);
    change = RowChange::Updated;
  } else {
    rulesNew = rulesNewValues(category, record);
    s.connection.execute("insert into RulesNew (JointID," + rulesNewAssignments() + ") values (?" +
                             QStringLiteral(",?").repeated(rulesNew.size()) + ")",
                         QVariantList{id} + rulesNew);
    change = RowChange::Inserted;
  }
  const QVariantList rules2nd{second, category};
  if (holds(stored.rules2ndKey))
    s.updateRules2nd.execute(QVariantList(rules2nd) << stored.rules2ndKey);
  else
    s.connection.execute("insert into Rules2nd (JointID, JointName, Subtypename) values (?, ?, ?)",
                         QVariantList{id} + rules2nd);
  if (!written) return change;
  // The stamp of the values written, where the database keeps them as they were given; a read
  // tells it where a text may have become a number, or a RulesNew row stays as it was.
  std::optional<rulebase::RuleStamp> stamp;
  if (change != RowChange::None || !holds(stored.rulesNewKey)) {
    const bool rowWritten = change == RowChange::Updated || change == RowChange::Inserted;
    stamp = rulebase::stampOfWritten(rowWritten ? &rulesNew : nullptr, &rules2nd);
  }
  *written = stamp ? *stamp : read(id).stamp;
  return change;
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

RenameResult renameRuleRows(const ConnectionStringLookup& connectionString, const QString& oldId, const QString& newId,
                            const rulebase::RuleStamp& newIdStamp) {
  Connection connection(connectionString(db_names::kRules));
  Transaction transaction(connection);
  RuleRowWriter rows(connection);
  const StoredRows old = rows.read(oldId);
  if (!holds(old.rulesNewKey) && !holds(old.rules2ndKey)) return {RenameResult::NoSuchRule};
  // Looked at in the transaction that writes: nothing another program saves slips in between.
  if (const rulebase::RuleStamp stored = rows.read(newId).stamp; stored != newIdStamp)
    return {RenameResult::NewIdStored, stored};
  const auto deleteRows = [&](const QString& id) {
    connection.execute("delete from RulesNew where ulower(JointID) = ulower(?)", {id});
    connection.execute("delete from Rules2nd where ulower(JointID) = ulower(?)", {id});
  };
  if (!newIdStamp.isEmpty()) deleteRows(newId);  // the user chose to replace them
  if (holds(old.rulesNewKey)) {
    // Every column but the first (the counter) is copied.
    QStringList columns = connection.columnNames("RulesNew").mid(1);
    columns.removeIf([](const QString& c) { return c.compare(u"JointID", Qt::CaseInsensitive) == 0; });
    const QString list = columns.join(u',');
    connection.execute(
        "insert into RulesNew (JointID," + list + ") select ?," + list + " from RulesNew where rowid = ?",
        {newId, old.rulesNewKey});
  }
  if (holds(old.rules2ndKey))
    connection.execute(
        "insert into Rules2nd (JointID, JointName, Subtypename) "
        "select ?, JointName, Subtypename from Rules2nd where rowid = ?",
        {newId, old.rules2ndKey});
  deleteRows(oldId);
  transaction.commit();
  return {RenameResult::Renamed};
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
