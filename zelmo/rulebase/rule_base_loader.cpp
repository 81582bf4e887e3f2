// The load steps of the rule base: authors, categories, rule index, rule parts, and the
// direct call graph. Lookups go through hash indexes, keeping the first-match rules.
#include "zelmo/rulebase/rule_base_loader.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <limits>

namespace zelmo::rulebase {

namespace {

using platform::db::Connection;
using platform::db::Reader;
using platform::db::Recordset;

// Trim of blanks only, as the stored texts are trimmed.
QString trimBlanks(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.mid(begin, end - begin);
}

// Nearest 32-bit integer, halves to even; 0 for what is no number or out of range.
int32_t roundToInt32(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(r);
}

// A cell as a 32-bit integer, by the rule above; a text is read as a number.
int32_t roundToInt32(const Reader& row, int column) {
  const QVariant v = row.value(column);
  // A stored number is taken as it is: written as text it would read back the same.
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) return roundToInt32(v.toDouble());
  bool ok = false;
  const double number = trimBlanks(v.toString()).toDouble(&ok);
  return ok ? roundToInt32(number) : 0;
}

// Neither Null nor blanks only. Looked at in the stored bytes, as parts can be long: a blank
// is one byte in UTF-8, and no other character holds that byte.
bool present(const Reader& row, int column) {
  if (row.isNull(column)) return false;
  const QByteArrayView bytes = row.utf8(column);
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != ' '; });
}

}  // namespace

QStringList findCalledSubRules(const QString& pText) {
  QStringList names;
  QSet<QString> seen;
  QStringView previous;
  bool first = true;
  // Tabs and line breaks count as blanks. Cut at every single one: two in a row leave an
  // empty token between them.
  const auto isCut = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  const QStringView text(pText);
  for (qsizetype start = 0, end = 0; end <= text.size(); start = ++end) {
    while (end < text.size() && !isCut(text[end])) ++end;
    const QStringView token = text.sliced(start, end - start);
    if (!first && token.size() >= 8 && token.trimmed().compare(u"FMRVSUB1", Qt::CaseInsensitive) == 0) {
      const QStringView caller = previous.trimmed();
      if (caller.startsWith(u's', Qt::CaseInsensitive) && caller.size() > 1) {
        const QString name = caller.mid(1).toString();
        if (const QString folded = name.toCaseFolded(); !seen.contains(folded)) {
          seen.insert(folded);
          names.append(name);
        }
      }
    }
    previous = token;
    first = false;
  }
  return names;
}

RuleBaseLoader::RuleBaseLoader(ConnectionStringLookup connectionString, RuleBase& target)
    : connectionString_(std::move(connectionString)), base_(target) {}

void RuleBaseLoader::loadAuthors() {
  QList<AuthorRecord> authors;
  {
    Connection connection(connectionString_(db_names::kBase));
    Recordset rs(connection, "select CompanyName,CompanyText from Authors", {}, platform::db::LockType::Optimistic);
    for (; !rs.eof(); rs.moveNext()) authors.append({rs.text("CompanyName"), rs.text("CompanyText")});
  }
  AuthorRecord preferred;
  {
    Connection connection(connectionString_(db_names::kSettings));
    Recordset rs(connection, "select * from Default_STR", {}, platform::db::LockType::Optimistic);
    for (; !rs.eof(); rs.moveNext()) {
      const QString key = rs.text("Key").toUpper();
      if (key == u"ODBC_OWNERKEY") preferred.companyName = rs.text("Value");
      else if (key == u"ODBC_OWNERTEXT") preferred.companyText = rs.text("Value");
    }
  }
  const bool known = std::any_of(authors.begin(), authors.end(), [&](const AuthorRecord& a) {
    return a.companyName.toUpper() == preferred.companyName.toUpper() &&
           a.companyText.toUpper() == preferred.companyText.toUpper();
  });
  // Without any author the default owner stays empty: new rules then carry no author.
  base_.defaultOwner = known ? preferred : (authors.isEmpty() ? AuthorRecord{} : authors.front());
  base_.authorList = std::move(authors);
}

void RuleBaseLoader::loadCategories() {
  Connection connection(connectionString_(db_names::kRules));
  Reader rows(connection, "select Subtypename from RulesSubtypes Order by Subtypename");
  QList<CategoryRecord> categories;
  while (rows.next()) categories.append({rows.text(0), {}, {}, {}});
  categories.append({kCategoryNone, {}, {}, {}});
  categories.append({kCategoryUntitled, {}, {}, {}});
  base_.categoryTable = std::move(categories);
}

void RuleBaseLoader::loadRuleIndex() {
  Connection connection(connectionString_(db_names::kRules));
  Reader rows(connection, "select JointID,JointName,Subtypename from Rules2nd Order by Subtypename");
  QHash<QString, int> categoryIndex;
  for (int i = base_.categoryTable.size() - 1; i >= 0; --i)
    categoryIndex.insert(base_.categoryTable[i].subtypename, i);
  QList<RuleRecord> rules;
  while (rows.next()) {
    RuleRecord rule;
    rule.jointId = rows.text(0);
    rule.jointName2nd = rows.text(1);
    const QString category = rows.text(2);
    const int c = categoryIndex.value(category, -1);
    if (c >= 0) {
      rule.subtypename = base_.categoryTable[c].subtypename;  // the same text, shared
      base_.categoryTable[c].rules.append(rule.jointId);
    } else {
      rule.subtypename = kCategoryNone;
    }
    rules.append(std::move(rule));
  }
  base_.ruleTable = std::move(rules);
}

void RuleBaseLoader::loadRuleParts(const LoadProgress& progress) {
  Connection connection(connectionString_(db_names::kRules));
  // The rows are read as they are walked: the count is asked for only to show progress.
  const int count = progress ? connection.scalar("select count(*) from RulesNew").toInt() : 0;
  Reader rows(connection,
              "select JointID,JointName,Contents,Subtypename,P,Q,D,A,T,TPQ,TPG,TPS,NF,Convert,"
              "OwnerText,Version,BitmapKey from RulesNew Order by Subtypename");

  // First index entry per folded id, as the index stood before this step.
  QHash<QString, int> indexByFolded;
  for (int i = base_.ruleTable.size() - 1; i >= 0; --i)
    indexByFolded.insert(base_.ruleTable[i].jointId.toCaseFolded(), i);
  QList<RuleRecord> extras;
  QHash<QString, int> extraById;  // by folded id: the database does not tell letter cases apart

  static const char* const kOtherParts[] = {"D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF"};
  static const Part kOtherFlags[] = {D, A, T, TPQ, TPG, TPS, Convert, NF};

  enum Column { JointID, JointName, Contents, PCol, QCol, Version, OwnerText, BitmapKey, ColumnCount };
  static const char* const kColumns[] = {"JointID", "JointName", "Contents", "P", "Q", "Version", "OwnerText", "BitmapKey"};
  int column[ColumnCount];
  for (int c = 0; c < ColumnCount; ++c) column[c] = rows.columnIndex(kColumns[c]);
  int otherColumn[std::size(kOtherParts)];
  for (size_t i = 0; i < std::size(kOtherParts); ++i) otherColumn[i] = rows.columnIndex(kOtherParts[i]);
  // The last Q text merged into each category: merging the same text again changes nothing.
  QHash<QString, QString> lastMergedQ;

  for (int position = 1; rows.next(); ++position) {
    if (progress) progress(position, count);
    const QString id = rows.text(column[JointID]);
    RuleRecord* rule = nullptr;
    if (const auto found = indexByFolded.constFind(id.toCaseFolded()); found != indexByFolded.cend()) {
      rule = &base_.ruleTable[*found];
    } else if (const auto extra = extraById.constFind(id.toCaseFolded()); extra != extraById.cend()) {
      rule = &extras[*extra];
    } else {
      extraById.insert(id.toCaseFolded(), extras.size());
      extras.append(RuleRecord{});
      rule = &extras.back();
      rule->jointId = id;
      rule->subtypename = kCategoryUntitled;
    }

    if (!rows.isNull(column[PCol])) {
      rule->pText = trimBlanks(rows.text(column[PCol]));
      rule->has[P] = !rule->pText.isEmpty();
      rule->dependsOn = rule->has[P] ? findCalledSubRules(rule->pText) : QStringList{};
    }
    if (present(rows, column[QCol])) {
      rule->has[Q] = true;
      QString text = trimBlanks(rows.text(column[QCol]));
      QString& last = lastMergedQ[rule->subtypename];
      if (last.isNull() || last != text) {
        last = text;
        language::TokenRows tokenRows = language::formating::splitPartIntoRows(text, QStringLiteral("Q"), false);
        base_.mergeQSignature(tokenRows, rule->subtypename);
      }
    }
    for (size_t i = 0; i < std::size(kOtherParts); ++i)
      if (present(rows, otherColumn[i])) rule->has[kOtherFlags[i]] = true;
    const auto given = [&](Column c) { return !rows.isNull(column[c]); };
    const auto textOf = [&](Column c) { return rows.text(column[c]); };
    if (given(Version)) rule->version = roundToInt32(rows, column[Version]);
    if (given(OwnerText)) rule->ownerText = textOf(OwnerText);
    if (given(JointName)) rule->jointName = trimBlanks(textOf(JointName));
    if (given(Contents)) rule->contents = trimBlanks(textOf(Contents));
    if (given(BitmapKey)) rule->bitmapKey = roundToInt32(rows, column[BitmapKey]);
    rule->usedBy.clear();
  }
  base_.ruleTable.append(extras);
}

// A called name matches a rule whatever its letter case, as the database compares ids; the
// list keeps the rule's own spelling, once.
void RuleBaseLoader::resolveDependsOn(const LoadProgress& progress) {
  QHash<QString, QString> idByFolded;
  for (int i = base_.ruleTable.size() - 1; i >= 0; --i)
    idByFolded.insert(base_.ruleTable[i].jointId.toCaseFolded(), base_.ruleTable[i].jointId);
  const int count = base_.ruleTable.size();
  for (int i = 0; i < count; ++i) {
    if (progress) progress(i + 1, count);
    RuleRecord& rule = base_.ruleTable[i];
    QStringList resolved;
    for (const QString& name : std::as_const(rule.dependsOn))
      if (const QString id = idByFolded.value(name.toCaseFolded()); !id.isEmpty() && !resolved.contains(id))
        resolved.append(id);
    rule.dependsOn = std::move(resolved);
    rule.usedBy.clear();
  }
}

void RuleBaseLoader::buildUsedBy(const LoadProgress& progress) {
  QHash<QString, int> firstById;
  for (int i = base_.ruleTable.size() - 1; i >= 0; --i) firstById.insert(base_.ruleTable[i].jointId, i);
  const int count = base_.ruleTable.size();
  for (int i = 0; i < count; ++i) {
    if (progress) progress(i + 1, count);
    const QStringList called = base_.ruleTable[i].dependsOn;
    for (const QString& name : called)
      if (const int target = firstById.value(name, -1); target >= 0)
        base_.ruleTable[target].usedBy.append(base_.ruleTable[i].jointId);
  }
}

void RuleBaseLoader::loadAll(const LoadProgress& progress) {
  loadAuthors();
  loadCategories();
  loadRuleIndex();
  loadRuleParts(progress);
  resolveDependsOn(progress);
  buildUsedBy(progress);
  classifyRules();
}

}  // namespace zelmo::rulebase
