// Reading one rule's rows of RulesNew and Rules2nd, for its window and for a save, and the
// rule's stamp.
#include "zelmo/rulebase/stored_rule.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <QHashFunctions>
#include <QStringEncoder>

#include <cmath>
#include <cstring>
#include <string>

namespace zelmo::rulebase {

namespace {

// The place of a column among rulesNewWritten.
enum Written { kJointName = 0, kContents = 1, kOwnerText = 12, kBitmapKey, kVersion, kSubtypename };

// The columns a stamp takes by their numbers: whatever either way gives them (a real column
// gives a whole number back as a real when read, and keeps the integer it was given as one).
bool isNumberColumn(int written, int count) {
  return count == int(rulesNewWritten().size()) && (written == kBitmapKey || written == kVersion);
}

// The bytes a stamp is made of: each value with its kind and length, so that no two rows run
// together into the same bytes.
class StampBytes {
 public:
  StampBytes() { bytes_.clear(); }
  void row(bool present) { bytes_.push_back(present ? '+' : '-'); }
  void null() { bytes_.push_back('0'); }
  void text(QByteArrayView utf8) { add('v', utf8.data(), utf8.size()); }
  // A text in UTF-8, as the database gives it back, encoded straight into the bytes.
  void text(QStringView text) {
    QStringEncoder utf8(QStringEncoder::Utf8);
    const size_t at = bytes_.size();
    bytes_.resize(at + 1 + sizeof(qint64) + size_t(utf8.requiredSpace(text.size())));
    char* const begin = bytes_.data() + at + 1 + sizeof(qint64);
    const qint64 length = utf8.appendToBuffer(begin, text) - begin;
    bytes_[at] = 'v';
    std::memcpy(bytes_.data() + at + 1, &length, sizeof length);
    bytes_.resize(at + 1 + sizeof(qint64) + size_t(length));
  }
  // A number by its value, a whole real as the integer it equals.
  void number(double value) {
    if (std::trunc(value) == value && std::abs(value) < 9.0e18) {
      whole(qint64(value));
    } else {
      add('r', &value, sizeof value);
    }
  }
  void whole(qint64 value) { add('i', &value, sizeof value); }
  // Two hashes of different seeds: a change that leaves a stamp as it was is beyond chance.
  RuleStamp stamp() const {
    const size_t stamp[] = {qHashBits(bytes_.data(), bytes_.size(), 0x5a17),
                            qHashBits(bytes_.data(), bytes_.size(), 0x2e0d)};
    return RuleStamp(reinterpret_cast<const char*>(stamp), sizeof stamp);
  }

 private:
  void add(char kind, const void* value, qsizetype size) {
    const qint64 length = size;
    bytes_.push_back(kind);
    bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes_.append(static_cast<const char*>(value), size_t(size));
  }
  // Kept from stamp to stamp: a save of many rules allocates it once.
  static inline thread_local std::string bytes_;
};

void addRead(StampBytes& bytes, ReadRow row, int count) {
  bytes.row(row.reader);
  if (!row.reader) return;
  for (int i = 0; i < count; ++i) {
    const int column = row.from + i;
    if (row.reader->isNull(column)) {
      bytes.null();
    } else if (isNumberColumn(i, count)) {
      const QVariant value = row.reader->value(column);
      if (value.typeId() == QMetaType::LongLong)
        bytes.whole(value.toLongLong());
      else if (value.typeId() == QMetaType::Double)
        bytes.number(value.toDouble());
      else
        bytes.text(row.reader->utf8(column));
    } else {
      bytes.text(row.reader->utf8(column));
    }
  }
}

// A text of digits, signs, points, exponent letters and blanks only, with at least one digit,
// sign, point or letter: every text that a column of numeric affinity may keep as a number is
// one of these (and more are).
bool mayReadAsNumber(QStringView text) {
  bool any = false;
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E')) return false;
    any = true;
  }
  return any;
}

bool addWritten(StampBytes& bytes, const QVariantList* row, int count) {
  bytes.row(row);
  if (!row) return true;
  for (int i = 0; i < count; ++i) {
    const QVariant& value = row->at(i);
    const int type = value.typeId();
    if (!value.isValid() || value.isNull()) {
      bytes.null();
    } else if (isNumberColumn(i, count) && (type == QMetaType::Int || type == QMetaType::LongLong)) {
      bytes.whole(value.toLongLong());
    } else if (isNumberColumn(i, count) && type == QMetaType::Double) {
      bytes.number(value.toDouble());
    } else if (type != QMetaType::QString) {
      return false;
    } else if (const QString text = value.toString(); !mayReadAsNumber(text)) {
      bytes.text(QStringView(text));
    } else {
      return false;
    }
  }
  return true;
}

QString firstRowQuery(const QString& table, const QString& columns, const QString& where) {
  return QStringLiteral("select rowid, %1 from %2 where %3 order by rowid limit 1").arg(columns, table, where);
}

}  // namespace

const QStringList& rulesNewWritten() {
  static const QStringList columns{"JointName", "Contents",  "P",       "Q",          "D",       "A",
                                   "T",         "TPQ",       "TPG",     "TPS",        "Convert", "NF",
                                   "OwnerText", "BitmapKey", "Version", "Subtypename"};
  return columns;
}

const QStringList& rules2ndWritten() {
  static const QStringList columns{"JointName", "Subtypename"};
  return columns;
}

RuleStamp stampOf(ReadRow rulesNew, ReadRow rules2nd) {
  if (!rulesNew.reader && !rules2nd.reader) return {};
  StampBytes bytes;
  addRead(bytes, rulesNew, int(rulesNewWritten().size()));
  addRead(bytes, rules2nd, int(rules2ndWritten().size()));
  return bytes.stamp();
}

std::optional<RuleStamp> stampOfWritten(const QVariantList* rulesNew, const QVariantList* rules2nd) {
  if (!rulesNew && !rules2nd) return RuleStamp();
  StampBytes bytes;
  if (!addWritten(bytes, rulesNew, int(rulesNewWritten().size())) ||
      !addWritten(bytes, rules2nd, int(rules2ndWritten().size())))
    return std::nullopt;
  return bytes.stamp();
}

FirstRow::FirstRow(platform::db::Connection& connection, const QString& table, const QString& columns)
    : connection_(connection), table_(table), columns_(columns) {}

const platform::db::Reader* FirstRow::find(const QString& id) {
  if (const platform::db::Reader* row = first(byIndex_, QStringLiteral("JointID = ?"), id)) return row;
  return first(byFold_, QStringLiteral("ulower(JointID) = ulower(?)"), id);
}

const platform::db::Reader* FirstRow::first(std::optional<platform::db::PreparedStatement>& statement,
                                            const QString& where, const QString& id) {
  row_.reset();  // a reader must be gone before its statement runs again
  if (!statement) statement.emplace(connection_, firstRowQuery(table_, columns_, where));
  row_.emplace(statement->query({id}));
  if (row_->next()) return &*row_;
  row_.reset();
  return nullptr;
}

std::optional<StoredRule> readStoredRule(const ConnectionStringLookup& connectionString, const QString& id) {
  platform::db::Connection connection(connectionString(db_names::kRules));
  FirstRow rulesNew(connection, QStringLiteral("RulesNew"), rulesNewWritten().join(u',') + QStringLiteral(", JointID"));
  FirstRow rules2nd(connection, QStringLiteral("Rules2nd"), rules2ndWritten().join(u','));
  const platform::db::Reader* row = rulesNew.find(id);
  if (!row) return std::nullopt;
  const platform::db::Reader* second = rules2nd.find(id);
  StoredRule rule;
  const auto text = [row](int written) { return row->text(1 + written); };
  rule.jointId = text(int(rulesNewWritten().size()));
  for (int part = 0; part < 10; ++part) rule.parts[part] = text(kWrittenParts + part);
  rule.jointName = text(kJointName);
  rule.contents = text(kContents);
  rule.subtypename = text(kSubtypename);
  rule.version = text(kVersion).trimmed();
  rule.ownerGiven = !row->isNull(1 + kOwnerText);
  rule.ownerText = text(kOwnerText);
  rule.bitmapKey = text(kBitmapKey).trimmed();
  if (second) rule.jointName2nd = second->text(1);
  rule.stamp = stampOf({row, 1}, {second, 1});
  return rule;
}

RuleStamp readRuleStamp(platform::db::Connection& rules, const QString& id) {
  FirstRow rulesNew(rules, QStringLiteral("RulesNew"), rulesNewWritten().join(u','));
  FirstRow rules2nd(rules, QStringLiteral("Rules2nd"), rules2ndWritten().join(u','));
  const platform::db::Reader* row = rulesNew.find(id);
  return stampOf({row, 1}, {rules2nd.find(id), 1});
}

RuleStamp readRuleStamp(const ConnectionStringLookup& connectionString, const QString& id) {
  platform::db::Connection connection(connectionString(db_names::kRules));
  return readRuleStamp(connection, id);
}

}  // namespace zelmo::rulebase
