// The export run's steps, in the order the user meets them.
#include "zelmo/exchange/export_run.h"

#include "platform/db/reader.h"
#include "zelmo/exchange/reference_collection.h"
#include "zelmo/rulebase/rule_version.h"


namespace zelmo::exchange {
namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Reader;

enum Text { kTitle = 1, kFile = 11, kWasSaved = 12, kNoName = 13, kExporting = 162, kPreparing = 165 };

// Looks a rule up by id where the export finds rules: open windows first (their unsaved
// texts), then the complete, empty and sub-rule lists of the rule base.
class RuleSource {
 public:
  RuleSource(const ExportEnvironment& env, QStringList& missing) : env_(env), missing_(missing) {}

  std::optional<ExportRecord> fromBase(const QString& id) {
    if (kinds_.isEmpty()) {
      // Sub-rules first, so that an id on both kinds of list counts as a complete rule.
      const rulebase::RuleBase& base = *env_.ruleBase;
      for (const auto& r : base.subRuleList) kinds_.insert(platform::db::foldCase(r.jointId), false);
      for (const auto& r : base.emptyRuleList) kinds_.insert(platform::db::foldCase(r.jointId), true);
      for (const auto& r : base.completeRuleList) kinds_.insert(platform::db::foldCase(r.jointId), true);
    }
    const auto kind = kinds_.constFind(platform::db::foldCase(id));
    if (kind == kinds_.constEnd()) return std::nullopt;
    const bool complete = *kind;
    if (!reader_) reader_.emplace(env_.connectionString(db_names::kRules));
    std::optional<ExportRecord> record = reader_->read(id, !complete);
    // The rule base may still list a rule that was deleted from the database since.
    if (!record) missing_.append(id);
    return record;
  }

  std::optional<ExportRecord> anywhere(const QString& id) {
    if (env_.openWindowRule)
      if (std::optional<ExportRecord> open = env_.openWindowRule(id)) return open;
    return fromBase(id);
  }

 private:
  const ExportEnvironment& env_;
  QStringList& missing_;
  QHash<QString, bool> kinds_;  // folded id -> complete (true) or sub-rule, built at the first lookup
  std::optional<RuleReader> reader_;  // opened at the first rule read
};

}  // namespace

RuleReader::RuleReader(const QString& rulesConnection) {
  Connection db = Connection::openReadOnly(rulesConnection);
  // One select is one read transaction: every rule comes from the same state of the rule base.
  // Its first row also tells how many rows come and how large the file is (room enough for
  // their texts), so that nothing read is moved again.
  Reader rows(db, QStringLiteral("SELECT JointID, JointName, Subtypename, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, "
                                 "OwnerText, Contents, Version, BitmapKey, (SELECT count(*) FROM RulesNew), "
                                 "(SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()) "
                                 "FROM RulesNew ORDER BY rowid"));
  constexpr int kVersion = StoredRuleRows::kTexts, kBitmapKey = kVersion + 1, kCount = kVersion + 2, kFileSize = kVersion + 3;
  std::array<QByteArrayView, StoredRuleRows::kTexts> cells;
  QByteArray folded;
  while (rows.next()) {
    if (byId_.isEmpty()) {
      rows_->reserve(rows.integer(kCount), rows.integer(kFileSize));
      byId_.reserve(rows.integer(kCount));
    }
    const QByteArrayView id = platform::db::foldCaseUtf8(rows.utf8(0), folded);
    const qsizetype known = byId_.size();
    qsizetype& index = byId_[id.toByteArray()];
    if (byId_.size() == known) continue;  // a later row of an id read already
    for (int column = 0; column < StoredRuleRows::kTexts; ++column) cells[static_cast<size_t>(column)] = rows.utf8(column);
    // A version that is no whole 32-bit number (stored before saves refused one) is not cut
    // to one: the rule is refused when it is exported.
    const std::optional<int32_t> version = rows.isNull(kVersion) ? 0 : rulebase::wholeVersion(rows.real(kVersion));
    const std::optional<qsizetype> row =
        rows_->append(cells, version.value_or(0), static_cast<int32_t>(rows.integer(kBitmapKey)));
    if (!row) throw DbError(QStringLiteral("The rule table of %1 is too large to export at once.").arg(rulesConnection));
    index = *row;
    if (!version) unfitVersions_.insert(*row, rows.text(kVersion));
  }
}

std::optional<ExportRecord> RuleReader::read(const QString& jointId, bool subRule) {
  const auto found = byId_.constFind(platform::db::foldCaseToUtf8(jointId));
  if (found == byId_.constEnd()) return std::nullopt;
  if (const auto unfit = unfitVersions_.constFind(*found); unfit != unfitVersions_.constEnd())
    throw ExportError(QStringLiteral("%1: %2\nNothing was exported.").arg(jointId, rulebase::versionThatDoesNotFit(*unfit)));
  return ExportRecord(rows_, *found, subRule);
}

std::optional<ExportRecord> readRuleForExport(const QString& rulesConnection, const QString& jointId, bool subRule) {
  return RuleReader(rulesConnection).read(jointId, subRule);
}

QStringList readTablesWithTables(const QString& zelmoConnection) {
  QStringList names;
  try {
    Connection zelmo = Connection::openReadOnly(zelmoConnection);
    if (zelmo.findTable(QStringLiteral("TablesWithTables")).isEmpty()) return {};
    Reader rows(zelmo, QStringLiteral("SELECT F FROM TablesWithTables"));
    while (rows.next()) names.append(rows.text(0).toUpper());
  } catch (const DbError&) {
    return {};
  }
  return names;
}

std::optional<QString> exportRules(ExportMode mode, const std::optional<ExportRecord>& activeRule,
                                   const QStringList& names, const ExportEnvironment& env) {
  const auto fail = [&](const QString& text) {
    if (env.hideProgress) env.hideProgress();
    env.inform(text);
    return std::optional<QString>();
  };
  try {
    env.referenceLists->loadTables();
  } catch (const language::ReferenceLoadError& e) {
    // Without the catalogue no table can be resolved: this export stops, the program goes on.
    return fail(QStringLiteral("%1: %2").arg(e.database(), e.detail()));
  }
  if (mode == ExportMode::Actual ? !activeRule : names.isEmpty()) return std::nullopt;

  const std::optional<QString> path = env.chooseFile();
  if (!path || path->isEmpty()) {
    env.inform(env.messageText(kNoName));
    return std::nullopt;
  }

  QStringList missing;
  QList<ExportRecord> records;
  try {
    // The rule database is read only here: its connection closes before the user is asked.
    RuleSource source(env, missing);
    if (mode == ExportMode::Actual) {
      records.append(*activeRule);
    } else {
      env.showProgress(0, static_cast<int>(names.size()), kPreparing);
      records.reserve(names.size());
      for (qsizetype i = 0; i < names.size(); ++i) {
        env.setProgress(static_cast<int>(i + 1), kPreparing);
        if (std::optional<ExportRecord> r = source.fromBase(names[i])) records.append(std::move(*r));
      }
    }
    env.showProgress(0, static_cast<int>(records.size()) + 1, kPreparing);
    followSubRules(records, [&](const QString& id) { return source.anywhere(id); },
                   [&](int scanned, int total) { env.showProgress(0, total + 1, kPreparing), env.setProgress(scanned, kPreparing); });
    env.hideProgress();
  } catch (const DbError& e) {
    return fail(e.message());
  } catch (const ExportError& e) {
    return fail(e.message());
  }
  if (!missing.isEmpty())
    env.inform(QStringLiteral("These rules are no longer in the rule database and are not exported: %1")
                   .arg(missing.join(QStringLiteral(", "))));
  if (records.isEmpty()) return std::nullopt;

  ExportChoice choice;
  choice.rules = records;
  choice.tables = tableReferences(records, readTablesWithTables(env.connectionString(db_names::kZelmo)));
  const QStringList messageRefs = messageReferences(records);
  if (!env.confirm(choice)) return std::nullopt;
  if (choice.rules.isEmpty() && choice.tables.isEmpty() && !choice.messages) return std::nullopt;

  ExportContent content{choice.rules, choice.tables, choice.messages, messageRefs};
  ExportSources sources;
  sources.databasePath = env.databasePath;
  sources.tableList = &env.referenceLists->tables();
  sources.progress = [&](int step, int text) { env.setProgress(step, text); };
  env.showProgress(1, 11, kExporting);
  try {
    writeExchangeFile(path->toStdString(), content, sources);
  } catch (const ExportError& e) {
    return fail(e.message());
  }
  env.hideProgress();
  if (!choice.rules.isEmpty())
    env.inform(QStringLiteral("%1 %2 %3").arg(env.messageText(kFile), *path, env.messageText(kWasSaved)));
  return path;
}

}  // namespace zelmo::exchange
