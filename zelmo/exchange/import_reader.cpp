// Reads exchange files for import and weighs each rule against the rule base and the windows.
#include "zelmo/exchange/import_reader.h"

#include "common/file_kind.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/exchange/import_report.h"
#include "zelmo/rulebase/look_alike_names.h"

#include <QHash>
#include <QSet>
#include <climits>
#include <numeric>

namespace zelmo::exchange {
namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Reader;

// Why a file cannot be read as an exchange file, for the user: what keeps it from being read now
// (another program holds it, an unfinished write lies beside it, it is damaged...), or else what
// makes it no exchange file.
ImportError unreadable(const QString& path, const DbError& e) {
  if (e.cause().isEmpty()) return ImportError(QStringLiteral("%1 is not a rule exchange file: %2").arg(path, readFailure(e)));
  return ImportError(QStringLiteral("%1 cannot be read: %2").arg(path, withFullStop(readFailure(e))));
}

Connection openExchange(const QString& path) {
  // What is no file at all (a named pipe, a folder, nothing) is told as such, not as a file of
  // another kind.
  if (const char* reason = common::notRegularFileReason(common::fileKind(path)))
    throw ImportError(QStringLiteral("%1 cannot be read: %2.").arg(path, QLatin1String(reason)));
  try {
    return openExchangeFile(path);
  } catch (const DbError& e) {
    throw unreadable(path, e);
  }
}

// The stored texts of rule-base rules, found ignoring letter case (Cyrillic too) through a map
// that one pass over RulesNew builds: weighing many rules reads the table once.
class RuleBaseTexts {
 public:
  explicit RuleBaseTexts(const QString& rulesConnection)
      : db_(Connection::openReadOnly(rulesConnection)),
        select_(db_, QStringLiteral("SELECT P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF FROM RulesNew WHERE rowid = ?")) {
    db_.execute(QStringLiteral("BEGIN"));  // one state of the rule base for every rule
    Reader ids(db_, QStringLiteral("SELECT JointID, rowid FROM RulesNew ORDER BY rowid"));
    while (ids.next()) {
      const QString id = platform::db::foldCase(ids.text(0));
      if (!rowids_.contains(id)) rowids_.insert(id, ids.integer(1));
    }
  }

  // The stored texts of the entry whose folded id is key.
  std::array<QString, 10> textsOf(const rulebase::RuleRecord& entry, const QString& key) {
    std::array<QString, 10> parts;
    if (const auto rowid = rowids_.constFind(key); rowid != rowids_.constEnd()) {
      Reader row = select_.query({*rowid});
      if (row.next())
        for (int i = 0; i < 10; ++i)
          if (entry.has[static_cast<size_t>(i)]) parts[static_cast<size_t>(i)] = row.text(i);
    }
    return storedTexts(parts);
  }

 private:
  Connection db_;
  platform::db::PreparedStatement select_;
  QHash<QString, qint64> rowids_;  // folded id -> the first row of that id
};

}  // namespace

namespace {

// An id that passes for another (LookAlikeNames) is refused naming that one: an id of the rule
// base, one of the file spelt plainly, or one spelt otherwise met before it. As plainly spelt
// ids are weighed first, of two look-alikes in one file the plainly spelt one is kept.
void refuseLookAlikeIds(ImportList& list, const rulebase::RuleBase& base) {
  rulebase::LookAlikeNames ruleBase, file;
  for (const rulebase::RuleRecord& rule : base.ruleTable) ruleBase.add(rule.jointId);
  QList<qsizetype> otherwiseSpelt;
  for (qsizetype i = 0; i < list.size(); ++i)
    if (!rulebase::isPlainSpelling(list.jointId(i).toString())) otherwiseSpelt.append(i);
  if (!otherwiseSpelt.isEmpty())  // plainly spelt ids pass for no other one of the file
    for (qsizetype i = 0; i < list.size(); ++i)
      if (const QString id = list.jointId(i).toString(); rulebase::isPlainSpelling(id)) file.add(id);
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (!list.idProblem(i).isEmpty()) continue;
    if (const QString known = ruleBase.lookAlikeOf(list.jointId(i).toString()); !known.isEmpty())
      list.refuseId(i, rulebase::ruleLookAlikeProblem(known));
  }
  for (const qsizetype i : otherwiseSpelt) {
    if (!list.idProblem(i).isEmpty()) continue;
    const QString id = list.jointId(i).toString();
    if (const QString other = file.lookAlikeOf(id); !other.isEmpty())
      list.refuseId(i, QStringLiteral("the id looks like %1, another rule of this file").arg(shownName(other)));
    else
      file.add(id);
  }
}

}  // namespace

bool isProtectedTable(const QString& table) {
  static const QStringList own = [] {
    QStringList names;
    for (const char* name : {"RulesNew", "Rules2nd", "RulesSubtypes", "ErrorMessages", "Authors", "Default_STR", "BitmapIndex",
                             "PozitionOfExpTable", "FieldProperties", "TablesWithTables", "VlkVersion", "VlkProjectsVersion", "Info",
                             "InfoTableRelations"})
      names.append(platform::db::foldCase(QString::fromLatin1(name)));
    return names;
  }();
  // Compatibility forms (full-width letters, ligatures) and letter case fold away first.
  const QString folded = platform::db::foldCase(table.normalized(QString::NormalizationForm_KC));
  return own.contains(folded) || folded.startsWith(QLatin1String("sqlite_")) || folded.startsWith(QLatin1String("msys"));
}

QString tableNameProblem(const QString& table) {
  if (const QString problem = rulebase::tableLettersProblem(table); !problem.isEmpty()) return problem;
  if (isProtectedTable(table)) {
    const QString plain = table.normalized(QString::NormalizationForm_KC);
    return plain == table ? QStringLiteral("the program's own tables are never replaced by an import.")
                          : QStringLiteral("the name reads as \"%1\", one of the program's own tables, which an import never replaces.").arg(plain);
  }
  return {};
}

QHash<QString, QString> lookAlikeFileTables(const QStringList& tables) {
  rulebase::LookAlikeNames kept;
  for (const QString& table : tables)
    if (rulebase::isPlainSpelling(table)) kept.add(table);
  QHash<QString, QString> lookAlikes;
  for (const QString& table : tables) {
    if (rulebase::isPlainSpelling(table)) continue;  // plainly spelt names pass for no other one
    if (const QString other = kept.lookAlikeOf(table); !other.isEmpty()) lookAlikes.insert(table, other);
    else kept.add(table);
  }
  return lookAlikes;
}

QString homeTableLookAlike(const Connection& home, const QString& table, const QString& dataSource) {
  const QString known = rulebase::LookAlikeNames(home.tableNames()).lookAlikeOf(table);
  return known.isEmpty() ? QString() : QStringLiteral("the name looks like %1, a table of %2.").arg(shownName(known), dataSource);
}

void requireHomeDatabase(const Connection& home, const QString& dataSource) {
  // The table the programs read from each database; the others are known by the version table
  // that every database of the product carries for the launcher's update.
  static const QHash<QString, QString> ownTables = {
      {QStringLiteral("mirelrules"), QStringLiteral("RulesNew")},
      {QStringLiteral("mirelbase"), QStringLiteral("ModelRole")},
      {QStringLiteral("mirelsettings"), QStringLiteral("Default_STR")},
      {QStringLiteral("mirelprofiles"), QStringLiteral("ProfileMasterTable")},
  };
  home.requireOwnTable(ownTables.value(dataSource.toLower(), QStringLiteral("VlkVersion")));
}

namespace {

// The rules of an exchange file, read in the same order every time: the list and the rules
// read again for it meet by their place in it.
class ExchangeRules {
 public:
  explicit ExchangeRules(const QString& exchangePath) : path_(exchangePath), file_(openExchange(exchangePath)) {
    if (file_.findTable(QStringLiteral("RulesNew")).isEmpty())
      throw ImportError(QStringLiteral("%1 is not a rule exchange file: it has no table RulesNew.").arg(exchangePath));
  }

  qsizetype count() { return file_.scalar(QStringLiteral("SELECT count(*) FROM RulesNew")).toLongLong(); }

  // A pass over the rules, in the columns of fill.
  Reader rules() {
    return Reader(file_, QStringLiteral("SELECT JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, "
                                        "Contents, OwnerText, BitmapKey, Version FROM RulesNew"));
  }

  static QString jointId(const Reader& rule) { return rule.text(0); }
  static std::array<QString, 10> parts(const Reader& rule) {
    std::array<QString, 10> parts;
    for (int i = 0; i < 10; ++i) parts[static_cast<size_t>(i)] = rule.text(3 + i);
    return parts;
  }
  static QString qPart(const Reader& rule) { return rule.text(4); }

  // The row of a rule, but for its standing and the name from Rules2nd.
  static void fill(ImportRow& row, const Reader& rule, const rulebase::RuleBase& base) {
    row.jointId = rule.text(0);
    row.subtypename = rule.text(1);
    row.jointName = rule.text(2);
    row.exchangeParts = parts(rule);
    row.storedTexts = exchangeStoredTexts(row.exchangeParts, row.subRule);
    row.contents = rule.text(13);
    const QString owner = rule.text(14);
    for (const rulebase::AuthorRecord& author : base.authorList)
      if (!owner.isEmpty() && author.companyText == owner) {
        row.authorName = author.companyName;
        row.authorText = author.companyText;
        break;
      }
    row.bitmapKey = static_cast<int32_t>(rule.integer(15));
    row.version = static_cast<int32_t>(rule.integer(16));
    row.idProblem = ruleIdProblem(row.jointId);
  }

  // The JointName of Rules2nd for each folded id of `wanted` that has one: its first row's.
  QHash<QString, QString> names2nd(const QSet<QString>& wanted) {
    QHash<QString, QString> names;
    if (file_.findTable(QStringLiteral("Rules2nd")).isEmpty()) return names;
    Reader second(file_, QStringLiteral("SELECT JointID, JointName FROM Rules2nd"));
    while (second.next()) {
      const QString key = platform::db::foldCase(second.text(0));
      if (wanted.contains(key) && !names.contains(key)) names.insert(key, second.text(1));
    }
    return names;
  }

  template <typename Read>
  auto reading(Read&& read) {
    try {
      return read();
    } catch (const DbError& e) {
      throw unreadable(path_, e);
    }
  }

 private:
  QString path_;
  Connection file_;
};

// Calls progress a thousand times at most over `max` steps: each call repaints.
class SparseProgress {
 public:
  SparseProgress(const std::function<void(int, int)>& progress, qsizetype max)
      : progress_(progress), max_(static_cast<int>(std::min<qsizetype>(max, INT_MAX))), step_(std::max(1, max_ / 1000)) {}
  void at(int value) {
    if (progress_ && (value % step_ == 0 || value == max_)) progress_(value, max_);
  }

 private:
  const std::function<void(int, int)>& progress_;
  int max_, step_;
};

}  // namespace

ImportList readImportList(const QString& exchangePath, const rulebase::RuleBase& base, const QString& rulesConnection,
                          const OpenWindowText& openWindow, const std::function<void(int, int)>& progress) {
  ExchangeRules file(exchangePath);
  QHash<QString, qsizetype> entries;  // folded id -> the first rule-base entry of that id
  entries.reserve(base.ruleTable.size());
  for (qsizetype i = base.ruleTable.size() - 1; i >= 0; --i) entries.insert(platform::db::foldCase(base.ruleTable[i].jointId), i);
  std::optional<RuleBaseTexts> stored;  // opened for the first rule the rule base has
  ImportList list;
  file.reading([&] {
    const qsizetype count = file.count();
    list.reserve(count);
    SparseProgress shown(progress, count);
    // Only a rule the rule base has or a window shows is weighed, and only then are its parts
    // read: most rules of a large file are new.
    for (Reader rule = file.rules(); rule.next();) {
      shown.at(static_cast<int>(list.size() + 1));
      const QString jointId = ExchangeRules::jointId(rule);
      const QString key = platform::db::foldCase(jointId);
      ImportList::Standing standing;
      standing.subRule = isExchangeSubRule(ExchangeRules::qPart(rule));
      const qsizetype entry = entries.value(key, -1);
      const std::optional<RuleText> window = openWindow ? openWindow(jointId, standing.subRule) : std::nullopt;
      standing.inRuleBase = entry >= 0;
      standing.open = window.has_value();
      if (standing.inRuleBase || standing.open) {
        bool subRule = false;
        const std::array<QString, 10> texts = exchangeStoredTexts(ExchangeRules::parts(rule), subRule);
        if (standing.inRuleBase) {
          if (!stored) stored.emplace(rulesConnection);
          standing.sameAsRuleBase = texts == stored->textsOf(base.ruleTable[entry], key);
        }
        standing.sameAsWindow = standing.open && sameRule(texts, *window);
      }
      list.append(jointId, standing);
    }
  });
  refuseLookAlikeIds(list, base);
  return list;
}

struct ImportRowReader::State {
  State(const QString& exchangePath, const ImportList& list, QList<int> rows, const rulebase::RuleBase& base)
      : file(exchangePath), list(list), rows(std::move(rows)), base(base),
        changed(QStringLiteral("%1 has changed since it was read; nothing of its rules was imported. Import it again.").arg(exchangePath)) {
    file.reading([&] {
      QSet<QString> keys;
      keys.reserve(this->rows.size());
      for (const int row : this->rows) keys.insert(platform::db::foldCase(list.jointId(row).toString()));
      names2nd = file.names2nd(keys);
      rules.emplace(file.rules());
    });
  }

  ExchangeRules file;
  const ImportList& list;
  const QList<int> rows;
  const rulebase::RuleBase& base;
  const QString changed;
  QHash<QString, QString> names2nd;
  std::optional<Reader> rules;  // over file
  qsizetype at = 0;             // rules stepped over
  qsizetype done = 0;           // rows read
};

ImportRowReader::ImportRowReader(const QString& exchangePath, const ImportList& list, QList<int> rows, const rulebase::RuleBase& base)
    : state_(std::make_unique<State>(exchangePath, list, std::move(rows), base)) {}

ImportRowReader::~ImportRowReader() = default;

QList<ImportRow> ImportRowReader::next(qsizetype most) {
  State& s = *state_;
  QList<ImportRow> read;
  read.reserve(std::min(most, s.rows.size() - s.done));
  s.file.reading([&] {
    while (read.size() < most && s.done < s.rows.size()) {
      if (!s.rules->next()) throw ImportError(s.changed);
      const int wanted = s.rows[s.done];
      if (s.at++ != wanted) continue;
      ImportRow& row = read.emplace_back();
      ExchangeRules::fill(row, *s.rules, s.base);
      if (row.jointId != s.list.jointId(wanted) || row.subRule != s.list.subRule(wanted)) throw ImportError(s.changed);
      row.idProblem = s.list.idProblem(wanted);  // with what the whole list showed of the id
      row.newName = s.list.newName(wanted);
      row.inRuleBase = s.list.inRuleBase(wanted);
      row.open = s.list.open(wanted);
      row.jointName2nd = s.names2nd.value(platform::db::foldCase(row.jointId));
      ++s.done;
    }
  });
  return read;
}

QList<ImportRow> readImportRows(const QString& exchangePath, const ImportList& list, const QList<int>& rows,
                                const rulebase::RuleBase& base) {
  return ImportRowReader(exchangePath, list, rows, base).next(rows.size());
}

QList<ImportRow> readImportRules(const QString& exchangePath, const rulebase::RuleBase& base, const QString& rulesConnection,
                                 const OpenWindowText& openWindow) {
  const ImportList list = readImportList(exchangePath, base, rulesConnection, openWindow);
  QList<int> every(list.size());
  std::iota(every.begin(), every.end(), 0);
  return readImportRows(exchangePath, list, every, base);
}

QList<ImportTableEntry> readImportTables(const QString& exchangePath,
                                         const std::function<QString(const QString&)>& databasePath,
                                         const QStringList& catalogueDatabases, QStringList& refused) {
  Connection file = openExchange(exchangePath);
  QList<ImportTableEntry> entries;
  try {
    const QString map = file.findTable(kTableMap);
    if (map.isEmpty()) return {};
    QList<std::pair<QString, QString>> listed;
    Reader rows(file, QStringLiteral("SELECT NameTable, ODBCTable FROM %1").arg(platform::db::quoteIdentifier(map)));
    while (rows.next()) listed.append({rows.text(0), rows.text(1)});
    const QStringList tables = file.tableNames();
    const QHash<QString, QString> lookAlikes = lookAlikeFileTables(tables);
    for (const QString& table : tables) {
      const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& l) { return l.first.compare(table, Qt::CaseInsensitive) == 0; });
      if (it == listed.end()) continue;
      const QString& dataSource = it->second;
      if (const QString problem = tableNameProblem(table); !problem.isEmpty()) {
        refused.append(QStringLiteral("%1: %2").arg(shownName(table), problem));
        continue;
      }
      if (const auto other = lookAlikes.constFind(table); other != lookAlikes.constEnd()) {
        refused.append(QStringLiteral("%1: the name looks like %2, another table of this file.").arg(shownName(table), shownName(*other)));
        continue;
      }
      if (!catalogueDatabases.contains(dataSource, Qt::CaseInsensitive)) {
        refused.append(QStringLiteral("%1: the data source \"%2\" is not one whose tables rules read.").arg(table, dataSource));
        continue;
      }
      const QString path = databasePath(dataSource);
      if (path.isEmpty()) {
        refused.append(QStringLiteral("%1: the data source \"%2\" is not known here.").arg(table, dataSource));
        continue;
      }
      ImportTableEntry entry{table, dataSource, false};
      try {
        // A write of its own cut short leaves a journal that a connection which may write plays
        // back at its first read, as the import's own write would a moment later; a connection
        // for reading only cannot, and would refuse the table for it.
        const Connection home(path);
        requireHomeDatabase(home, dataSource);
        if (const QString problem = homeTableLookAlike(home, table, dataSource); !problem.isEmpty()) {
          refused.append(QStringLiteral("%1: %2").arg(shownName(table), problem));
          continue;
        }
        entry.exists = !home.findTable(table).isEmpty();
      } catch (const DbError& e) {
        refused.append(QStringLiteral("%1: %2").arg(table, e.message()));
        continue;
      }
      entries.append(entry);
    }
  } catch (const DbError& e) {
    throw unreadable(exchangePath, e);
  }
  return entries;
}

}  // namespace zelmo::exchange
