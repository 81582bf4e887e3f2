// The three scans of an export over the rules it collected.
#include "zelmo/exchange/reference_collection.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "zelmo/language/token_rows.h"

#include <QRegularExpression>
#include <QSet>
#include <iterator>
#include <type_traits>

namespace zelmo::exchange {
namespace {

namespace fmt = language::formating;

enum PartIndex { kP = 0, kQ, kD, kA, kT, kTPQ, kTPG, kTPS, kConvert, kNF };

// A token as the scans compare it: line breaks as blanks, trimmed.
QString clean(QString token) {
  return fmt::lineBreaksToBlanks(token).trimmed();
}

language::TokenRows rowsOf(const QString& part, const QString& partName) {
  QString text = part;
  return fmt::splitPart(fmt::lineBreaksToBlanks(text).trimmed(), partName, true);
}

// The two calls of a sub-rule, sized once, as text and in UTF-8 (the same ASCII bytes). Not
// constexpr: with assertions on, QStringView checks its pointer, which is no constant expression.
const QStringView kSubRuleCall(language::kSubRuleCall, std::size(language::kSubRuleCall) - 1);
const QStringView kCreateSubJoint(u"fCREATESUBJOINT", 15);
constexpr QByteArrayView kSubRuleCallUtf8("fMRVSUB1", 8);
constexpr QByteArrayView kCreateSubJointUtf8("fCREATESUBJOINT", 15);

// Whether "fMRVSUB1" or "fCREATESUBJOINT" stands anywhere in the text: one pass over its f's.
// In UTF-8 a byte match is a character match: the calls are ASCII, and no byte of a character
// outside ASCII is.
template <typename View>
bool mentionsSubRuleCall(View text, View subRuleCall, View createSubJoint) {
  using Char = std::remove_cvref_t<decltype(text.front())>;
  for (qsizetype i = text.indexOf(Char('f')); i >= 0; i = text.indexOf(Char('f'), i + 1)) {
    const View rest = text.sliced(i);
    if (rest.startsWith(subRuleCall) || rest.startsWith(createSubJoint)) return true;
  }
  return false;
}

// The whole-number value of the text after a token's kind letter, as the rule language reads
// numbers (leading digits; no number reads as 0).
qint64 numberAfterLetter(const QString& token) {
  return static_cast<qint64>(common::vb::val(token.mid(1)));
}

void addNumbered(QStringList& into, QChar letter, qint64 number) {
  into.append(QString(letter) + QString::number(number));
}

}  // namespace

QStringList calledSubRules(const ExportRecord& record) {
  QStringList names;
  for (int part : {kP, kTPQ, kTPG, kTPS, kQ}) {
    // Only a part naming one of the two calls can call a sub-rule: the others need no split,
    // and a part as stored is not even decoded.
    const std::optional<QByteArrayView> stored = record.stored(ExportRecord::partField(part));
    if (stored && !mentionsSubRuleCall(*stored, kSubRuleCallUtf8, kCreateSubJointUtf8)) continue;
    const QString text = record.part(part);
    if (!stored && !mentionsSubRuleCall(QStringView(text), kSubRuleCall, kCreateSubJoint)) continue;
    // The splitting trims the text first: any white space at its ends is no token.
    const QStringView trimmed = QStringView(text).trimmed();
    const auto token = [&](const language::TokenSpan& span) { return trimmed.mid(span.start, span.length).trimmed(); };
    const auto add = [&](QStringView candidate) {
      if (candidate.size() <= 1 || candidate.front() != u's') return;
      // A quoted name may span lines: the splitting reads its tabs and line breaks as blanks.
      QString name = candidate.mid(1).toString();
      for (QChar& c : name)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
      names.append(name);
    };
    // A call ends its row: the name before it in the row, or the first token of the next.
    bool afterCreate = false;
    language::forEachRow(trimmed, QStringLiteral("P"), [&](std::span<const language::TokenSpan> row) {
      if (afterCreate) add(token(row.front()));
      const QStringView last = token(row.back());
      afterCreate = last == kCreateSubJoint;
      if (last == kSubRuleCall && row.size() > 1) add(token(row[row.size() - 2]));
    });
  }
  return names;
}

void followSubRules(QList<ExportRecord>& records, const RuleFinder& find,
                    const std::function<void(int, int)>& progress) {
  QSet<QByteArray> listed;  // ids in the list, letter case folded, in UTF-8
  QByteArray buffer;
  const auto folded = [&](const ExportRecord& r) { return r.foldedText(ExportRecord::JointId, buffer).toByteArray(); };
  for (const ExportRecord& r : records) listed.insert(folded(r));
  // The end is read anew each time: records appended here are scanned as well.
  for (qsizetype i = 0; i < records.size(); ++i) {
    if (progress) progress(static_cast<int>(i + 1), static_cast<int>(records.size()));
    const QStringList called = calledSubRules(records[i]);
    for (const QString& name : called) {
      const QByteArray key = platform::db::foldCaseToUtf8(name);
      if (listed.contains(key)) continue;
      if (std::optional<ExportRecord> found = find(name)) {
        listed.insert(folded(*found));
        listed.insert(key);
        records.append(std::move(*found));
      }
    }
  }
}

QStringList messageReferences(const QList<ExportRecord>& records) {
  // Step by step over all records (the prompts of every record, then the item captions, then
  // the page captions), each record read once: one list per step, joined in the steps' order.
  QStringList prompts, items, pages;
  for (const ExportRecord& record : records) {
    for (int part : {kP, kQ, kT, kTPQ, kTPG, kTPS, kConvert, kNF}) {
      for (const language::TokenRow& row : rowsOf(record.part(part), QStringLiteral("P")))
        for (const QString& token : row)
          if (token.startsWith(u'p')) addNumbered(prompts, u'p', numberAfterLetter(token));
    }
    for (const language::TokenRow& row : rowsOf(record.part(kA), QStringLiteral("A"))) {
      if (row.size() != 8) continue;
      const QString first = row.first().trimmed();
      if (first.startsWith(u'i') && numberAfterLetter(first) > 0)
        addNumbered(items, u'i', numberAfterLetter(first));
    }
    for (const language::TokenRow& row : rowsOf(record.part(kD), QStringLiteral("D")))
      for (const QString& token : row) {
        const QString t = token.trimmed();
        if (t.startsWith(u'i') && numberAfterLetter(t) > 0) addNumbered(pages, u'i', numberAfterLetter(t));
      }
  }
  const QStringList found = prompts + items + pages;
  QStringList kept;
  QSet<QString> seen;
  for (const QString& entry : found) {
    if (numberAfterLetter(entry) <= 0 || seen.contains(entry)) continue;
    seen.insert(entry);
    kept.append(entry);
  }
  return kept;
}

QStringList tableReferences(const QList<ExportRecord>& records, const QStringList& tableFunctions) {
  const QSet<QString> functions(tableFunctions.begin(), tableFunctions.end());
  // Step by step over all records (the tables of table functions in every record, then the
  // sources of dialog items), each record read once: one list per step, joined in the steps'
  // order. The order decides which spelling of a table stays.
  QStringList functionTables, itemSources;
  for (const ExportRecord& record : records) {
    for (int part : {kP, kQ, kTPQ, kTPG, kTPS, kConvert, kNF}) {
      for (const language::TokenRow& row : rowsOf(record.part(part), QStringLiteral("P"))) {
        for (qsizetype j = 1; j < row.size(); ++j) {
          if (!row[j].startsWith(QLatin1String("fAT"))) continue;
          if (!functions.contains(clean(row[j].mid(1)).toUpper())) continue;
          if (row[j - 1].startsWith(u's')) functionTables.append(row[j - 1].mid(1));
        }
      }
    }
    for (const language::TokenRow& row : rowsOf(record.part(kA), QStringLiteral("A"))) {
      if (row.size() != 8) continue;
      const QString source = row[7].trimmed();
      if (!source.startsWith(u's') || clean(source.mid(1)).toUpper() == QLatin1String("NONE")) continue;
      const QString kind = row[6].trimmed();
      if (kind == QLatin1String("i2"))
        itemSources.append(source.mid(1));
      else if (kind == QLatin1String("i15"))
        itemSources.append(parseSqlTableNames(source));
    }
  }
  const QStringList found = functionTables + itemSources;
  QStringList kept;
  for (const QString& entry : found) {
    if (entry.isEmpty()) continue;
    if (kept.contains(entry, Qt::CaseInsensitive)) continue;
    kept.append(entry);
  }
  return kept;
}

QStringList parseSqlTableNames(const QString& token) {
  const QStringList pieces = token.trimmed().split(u';');
  if (pieces.size() != 3) return {};
  QString source = pieces[0];
  if (!source.toUpper().startsWith(QLatin1String("S\"["))) return {};
  source = source.mid(3).trimmed();
  QString sql = pieces[2];
  if (!sql.endsWith(QLatin1String("]\""))) return {};
  sql = sql.chopped(2).trimmed();

  QStringList names;
  const QStringList sourceParts = source.split(u'.');
  if (sourceParts.size() <= 2) {
    const QString name = sourceParts.last().trimmed();
    if (!name.isEmpty()) names.append(name);
  }
  sql.replace(u'(', u' ').replace(u')', u' ');
  const QStringList words = sql.split(u' ', Qt::SkipEmptyParts);
  if (words.size() > 1) {
    if (words.first().contains(u'.')) {
      const QStringList column = words.first().split(u'.');
      names.append(column[column.size() - 2]);
    }
    for (qsizetype k = 1; k + 1 < words.size(); ++k)
      if (words[k].toUpper() == QLatin1String("FROM")) {
        names.append(words[k + 1]);
        break;
      }
  }
  return names;
}

}  // namespace zelmo::exchange
