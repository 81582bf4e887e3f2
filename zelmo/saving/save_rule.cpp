// Saving the rule of one rule window.
#include "zelmo/saving/save_rule.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "zelmo/language/token_rows.h"
#include "zelmo/rulebase/look_alike_names.h"
#include "zelmo/rulebase/name_rules.h"
#include "zelmo/rulebase/rule_version.h"
#include "zelmo/rulebase/saved_not_durable.h"
#include "zelmo/rulebase/stored_form.h"
#include "zelmo/saving/category_move.h"
#include "zelmo/saving/rule_writer.h"
#include "zelmo/saving/save_checks.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zelmo::saving {

namespace {

// A rule id as the rule base compares ids: ignoring letter case (without a folded copy).
struct RuleIdKey {
  QString id;
  bool operator==(const RuleIdKey& other) const { return id.compare(other.id, Qt::CaseInsensitive) == 0; }
};

// Agrees with that comparison: each character of the basic plane by its case fold; the others
// (surrogates) only fold among themselves and are left out. The sum is mixed at the end: ids
// that differ in their last letters ("R1", "R2") would lie side by side in the table, and a
// lookup that finds nothing would walk past them all.
size_t qHash(const RuleIdKey& key, size_t seed = 0) noexcept {
  size_t hash = 0;
  for (const QChar c : key.id)
    if (!c.isSurrogate()) hash = hash * 31 + c.toCaseFolded().unicode();
  return ::qHash(quint64(hash), seed);
}

// The category of every rule in the rule table (the first entry of an id).
using StoredCategories = QHash<RuleIdKey, QString>;
StoredCategories storedCategories(const rulebase::RuleBase& base) {
  StoredCategories categories;
  categories.reserve(base.ruleTable.size());
  for (const rulebase::RuleRecord& rule : base.ruleTable) categories.insert({rule.jointId}, rule.subtypename);
  return categories;
}

// The number a box's text begins with, as the rule's Version and Key of Bitmap are read; nullopt
// for one too large to be a number at all.
std::optional<double> boxNumber(const QString& text) {
  try {
    return common::vb::val(text);
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

// The record to write, or the text that tells which part, Version or Key of Bitmap does not fit.
std::optional<RuleSaveRecord> collectRecord(const WindowRule& rule, QString& problem) {
  RuleSaveRecord record;
  const int partCount = rule.complete ? 10 : 1;
  for (int part = 0; part < partCount; ++part) {
    const QString& name = language::kPartNames[part];
    const rulebase::StoredPart stored = rulebase::storedPartForm(rule.parts[part], name);
    if (!stored.fits()) {
      problem = rulebase::tooLongProblem(stored, name) + QStringLiteral("\nRule was not Save !");
      return std::nullopt;
    }
    record.parts[part] = stored.text;
  }
  record.jointName = rule.jointName;
  record.contents = rule.contents;
  record.jointName2nd = rule.jointName2nd;
  record.ownerText = rule.ownerText;
  if (rule.complete) {
    const std::optional<int32_t> key = boxWholeNumber(rule.bitmapKey);
    if (!key) {
      problem = keyThatDoesNotFit(rule.bitmapKey) + QStringLiteral("\nRule was not Save !");
      return std::nullopt;
    }
    // Only what an export can write unchanged is stored.
    const std::optional<int32_t> version = boxVersion(rule.version);
    if (!version) {
      problem = rulebase::versionThatDoesNotFit(rule.version.trimmed()) + QStringLiteral("\nRule was not Save !");
      return std::nullopt;
    }
    record.bitmapKey = *key;
    record.version = *version;
  }
  return record;
}

// The records written, by rule id.
using SavedRecords = QHash<RuleIdKey, const RuleSaveRecord*>;

// Sets a field of the entry at `index` when it differs: a list shared with a snapshot is
// copied only when something in it changes.
template <typename List, typename Field>
void update(List& list, qsizetype index, Field field, const QString& value) {
  if (std::as_const(list)[index].*field != value) list[index].*field = value;
}

template <typename List>
void storeOwners(List& list, const SavedRecords& saved) {
  if (saved.isEmpty()) return;
  for (qsizetype i = 0; i < list.size(); ++i)
    if (const auto it = saved.constFind({std::as_const(list)[i].jointId}); it != saved.cend())
      update(list, i, &List::value_type::ownerText, (*it)->ownerText);
}

// The descriptions and the authors as the database now holds them, in one pass over each list.
void storeDescriptions(rulebase::RuleBase& base, const SavedRecords& saved) {
  if (saved.isEmpty()) return;
  QList<rulebase::RuleRecord>& rules = base.ruleTable;
  SavedRecords newOwners;
  for (qsizetype i = 0; i < rules.size(); ++i) {
    const auto it = saved.constFind({std::as_const(rules)[i].jointId});
    if (it == saved.cend()) continue;
    update(rules, i, &rulebase::RuleRecord::jointName, (*it)->jointName.trimmed());
    update(rules, i, &rulebase::RuleRecord::contents, (*it)->contents.trimmed());
    update(rules, i, &rulebase::RuleRecord::jointName2nd, (*it)->jointName2nd.trimmed());
    if (std::as_const(rules)[i].ownerText != (*it)->ownerText) {
      update(rules, i, &rulebase::RuleRecord::ownerText, (*it)->ownerText);
      newOwners.insert(it.key(), *it);
    }
  }
  // The kind lists are copies of the rule table: only a changed owner needs looking for there.
  storeOwners(base.completeRuleList, newOwners);
  storeOwners(base.emptyRuleList, newOwners);
  storeOwners(base.subRuleList, newOwners);
}

// A rule the save has decided to write: the name and category it is written under, what is
// written and its part Q as a category signature.
struct PendingSave {
  QString id;
  QString category;
  bool isNew = false;
  RuleSaveRecord record;
  language::TokenRows qSignature;
};

// The new rule names and categories a save of several windows has taken so far: the rule base
// has them only once the rules are written, and a later rule must not pass for them either.
struct NamesOfThisSave {
  rulebase::LookAlikeNames ids;
  rulebase::LookAlikeNames categories;
};

// Everything before the database: whether and under which name the rule is saved, the name
// check and the stored form of its parts. The questions are asked here, with no write lock
// held. Gives the report when the rule is not to be written.
std::optional<PendingSave> decide(const SaveContext& context, const StoredCategories& stored, const WindowRule& rule,
                                  SaveCall call, SaveQuestions& questions, NamesOfThisSave& taken, SaveReport& report) {
  report = {SaveResult::NotSaved, rule.id, rule.category};
  if (!rule.modified && call != SaveCall::SaveAs) return std::nullopt;
  PendingSave pending;
  pending.id = rule.id;
  pending.category = rule.category;
  // The Save command asks Yes or No before it writes, a closing window Yes, No or Cancel. A
  // never-named window is named instead, unless it closes: No must close it without a naming
  // dialog.
  if (call == SaveCall::Closing || (call == SaveCall::Save && !rule.neverNamed)) {
    const SaveAnswer answer = questions.askSave(rule.id, call == SaveCall::Closing);
    if (answer == SaveAnswer::No) return std::nullopt;
    if (answer == SaveAnswer::Cancel) {
      report.result = SaveResult::Cancelled;
      return std::nullopt;
    }
  }
  if (rule.neverNamed) {
    const auto naming = questions.nameNewRule(rule);
    if (!naming) {
      questions.tell(QStringLiteral("Rule have not name !\nRule was not Save !"));
      report.result = SaveResult::Failed;
      return std::nullopt;
    }
    pending.id = naming->id;
    pending.category = naming->category;
    pending.isNew = true;
  } else if (call == SaveCall::SaveAs) {
    const auto name = questions.saveAsName(rule);
    if (!name) return std::nullopt;
    pending.id = *name;
    pending.isNew = true;
    if (!rule.complete && pending.category.compare(rulebase::kCategoryUntitled, Qt::CaseInsensitive) == 0)
      pending.category = QStringLiteral("Subrules");
  } else if (!stored.contains({rule.id})) {
    pending.isNew = true;
  }
  const auto refuse = [&](const QString& why) {
    questions.tell(why + QStringLiteral("\nRule was not Save !"));
    report.result = SaveResult::Failed;
    return std::nullopt;
  };
  if (pending.isNew) {
    QStringList others = context.openRuleIds;
    others.removeOne(rule.id);
    if (const NameProblem problem = checkNewName(context.base, pending.id, others); problem != NameProblem::None)
      return refuse(describe(problem, context.base, pending.id));
    if (const QString known = taken.ids.lookAlikeOf(pending.id); !known.isEmpty())
      return refuse(rulebase::refusalLine(pending.id, QStringLiteral("the id looks like %1, another rule of this save").arg(rulebase::shownName(known))));
  }
  // A category the save would add may not pass for one the rule base has, nor for one an
  // earlier rule of this save adds.
  if (const QString why = newCategoryNameProblem(context.base, pending.category); !why.isEmpty()) return refuse(why);
  const bool newCategory = context.base.isNewCategoryName(pending.category);
  if (const QString known = newCategory ? taken.categories.lookAlikeOf(pending.category) : QString(); !known.isEmpty())
    return refuse(rulebase::refusalLine(pending.category, rulebase::categoryLookAlikeProblem(known)));
  QString problem;
  std::optional<RuleSaveRecord> record = collectRecord(rule, problem);
  if (!record) {
    questions.tell(problem);
    report.result = SaveResult::Failed;
    return std::nullopt;
  }
  pending.record = std::move(*record);
  if (pending.isNew) taken.ids.add(pending.id);
  if (newCategory) taken.categories.add(pending.category);
  // A sub rule has no part Q: its category is checked against an empty one.
  QString qText = rule.complete ? rule.parts[rulebase::Q] : QString();
  pending.qSignature = qSignatureOf(language::formating::lineBreaksToBlanks(qText));
  return pending;
}

// The writes of one pass over the rules: the look at a rule as stored before anything of it is
// written, a category created by a check and the rows of a rule, which give the rule's stamp as
// now stored. The trial pass before the transaction reads and writes nothing.
struct PassWrites {
  std::function<void(int rule)> check = [](int) {};
  CategoryWriter category = [](const QString&, const QString&) {};
  std::function<rulebase::RuleStamp(const PendingSave&, const QString& category)> rule =
      [](const PendingSave&, const QString&) { return rulebase::RuleStamp(); };
};

// A new rule's entry in the rule base, the category check and the rows of one rule (the
// descriptions follow for all rules together). A new rule joins the rule base and its category
// before its part Q meets the category, as naming it does: the first rule of an empty category
// sets the signature, and one unlike the single rule already there is asked about (and marks
// the category). A rule not saved leaves the rule base as it was. DbError when the database
// refuses; the caller undoes what this rule changed.
SaveReport write(rulebase::RuleBase& base, const PassWrites& writes, const StoredCategories& stored,
                 const WindowRule& rule, const PendingSave& pending,
                 const std::function<bool(const QString& category)>& saveDespiteCategory) {
  QString category = pending.category;
  std::optional<rulebase::RuleBase> unregistered;
  if (pending.isNew) {
    unregistered.emplace(base);
    category = categoryForNewRule(base, writes.category, category);
    registerRule(base, {pending.id, rule.id, category, rule.complete, rule.parts});
  }
  if (!checkCategoryQ(base, writes.category, category, pending.qSignature)) {
    category = pending.category;
    if (!saveDespiteCategory(category)) {
      if (unregistered) base = std::move(*unregistered);
      return {SaveResult::NotSaved, rule.id, rule.category};
    }
  }
  const rulebase::RuleStamp stamp = writes.rule(pending, category);
  bool placeChanged = pending.isNew;
  if (!pending.isNew)
    if (const QString from = stored.value({pending.id}); from != category) {
      // A rule given another category leaves the old one now that the database has it.
      applyCategoryMove(base, {pending.id, from, category});
      placeChanged = true;
    }
  // The number the box held, written as the database gives a stored version back ("3x" was 3).
  const QString version = rule.complete ? QVariant(pending.record.version).toString() : QString();
  const QString bitmapKey = rule.complete ? QString::number(std::max<int32_t>(pending.record.bitmapKey, 0)) : QString();
  return {SaveResult::Saved, pending.id, category, placeChanged, version, bitmapKey, stamp};
}

// Another program changed a rule since its window read it: found in the transaction, which
// this ends, so that the question is asked with no lock held.
struct StoredRuleChanged {
  int rule;
  rulebase::RuleStamp expected;
  rulebase::RuleStamp stored;
};

// The rule as the window expects it stored: as it read it, when it is saved under the name it
// read it by; none under a name new to the window (Save As, a first save).
rulebase::RuleStamp expectedStamp(const WindowRule& rule, const PendingSave& pending) {
  return !rule.neverNamed && pending.id.compare(rule.id, Qt::CaseInsensitive) == 0 ? rule.storedStamp
                                                                                   : rulebase::RuleStamp();
}

StoredChange changeOf(const rulebase::RuleStamp& expected, const rulebase::RuleStamp& stored) {
  if (expected.isEmpty()) return StoredChange::Added;
  return stored.isEmpty() ? StoredChange::Deleted : StoredChange::Changed;
}

// The rules a save writes, passed over in order: first in a trial that asks the questions,
// then in the transaction.
class SavePass {
 public:
  SavePass(const QList<WindowRule>& rules, const QList<std::optional<PendingSave>>& pending,
           const StoredCategories& stored)
      : rules_(rules), pending_(pending), stored_(stored) {}

  // Rules the database refused in an earlier pass, or that the user kept from overwriting
  // another program's change; the next pass leaves them out.
  QSet<int> refused;
  QSet<int> declined;
  // The user chose to overwrite the rule as another program stored it.
  void overwrite(int rule, const rulebase::RuleStamp& stored) { overwritten_.insert(rule, stored); }

  // Asks every category question the write will meet, before its transaction begins: a
  // modal question must not keep the rule database locked against its other writers. The
  // trial runs the pass on a copy of the rule base, so it meets the questions the write meets,
  // in the same order. Answers are kept for a pass made again without a refused rule.
  void askFirst(const rulebase::RuleBase& base, SaveQuestions& questions) {
    rulebase::RuleBase trial = base;
    QList<SaveReport> reports(rules_.size());
    int writing = -1;
    run(trial, PassWrites{}, reports, writing, [&](int i, const QString& category) {
      if (!answers_.contains(i)) answers_.insert(i, questions.saveDespiteCategory(category));
      return answers_.value(i);
    });
  }

  // The pass itself; the rule records it wrote by id. On DbError `writing` tells the rule
  // being written (-1 when none was); StoredRuleChanged when a rule is stored otherwise than
  // its window expects.
  SavedRecords write(rulebase::RuleBase& base, platform::db::Connection& connection, QList<SaveReport>& reports,
                     int& writing) {
    RuleRowWriter writer(connection);
    StoredRows stored;
    PassWrites writes;
    // The compare and the write in one transaction: nothing another program saves slips in between.
    writes.check = [&](int i) {
      const rulebase::RuleStamp expected = overwritten_.value(i, expectedStamp(rules_[i], *pending_[i]));
      stored = writer.read(pending_[i]->id);
      if (stored.stamp != expected) throw StoredRuleChanged{i, expected, stored.stamp};
    };
    writes.category = [&connection](const QString& name, const QString& description) {
      addCategoryRow(connection, name, description);
    };
    writes.rule = [&](const PendingSave& pending, const QString& category) {
      rulebase::RuleStamp written;
      writer.write(pending.id, category, pending.record, pending.isNew ? WriteMode::New : WriteMode::Edit, stored,
                   &written);
      return written;
    };
    // askFirst answered every question of this pass; a missing answer would mean a trial
    // unlike the write, and then nothing is saved against the user's word.
    return run(base, writes, reports, writing, [this](int i, const QString&) { return answers_.value(i, false); });
  }

 private:
  SavedRecords run(rulebase::RuleBase& base, const PassWrites& writes, QList<SaveReport>& reports, int& writing,
                   const std::function<bool(int rule, const QString& category)>& saveDespiteCategory) const {
    SavedRecords saved;
    for (int i = 0; i < rules_.size(); ++i) {
      if (!pending_[i] || refused.contains(i) || declined.contains(i)) continue;
      writing = i;
      writes.check(i);
      reports[i] = saving::write(base, writes, stored_, rules_[i], *pending_[i],
                                 [&](const QString& category) { return saveDespiteCategory(i, category); });
      if (reports[i].result == SaveResult::Saved) saved.insert({pending_[i]->id}, &pending_[i]->record);
    }
    writing = -1;
    return saved;
  }

  const QList<WindowRule>& rules_;
  const QList<std::optional<PendingSave>>& pending_;
  const StoredCategories& stored_;
  QHash<int, bool> answers_;
  QHash<int, rulebase::RuleStamp> overwritten_;
};

QString refusal(const platform::db::DbError& error) {
  return QStringLiteral("The rule database refused the save:\n%1\nRule was not Save !").arg(error.message());
}

}  // namespace

QList<SaveReport> saveRuleWindows(SaveContext& context, const QList<WindowRule>& rules, SaveCall call,
                                  SaveQuestions& questions) {
  QList<SaveReport> reports(rules.size());
  QList<std::optional<PendingSave>> pending;
  const QStringList openIds = context.openRuleIds;
  const StoredCategories stored = storedCategories(context.base);
  NamesOfThisSave taken;
  for (int i = 0; i < rules.size(); ++i) {
    pending.append(decide(context, stored, rules[i], call, questions, taken, reports[i]));
    // A name given in this run is taken for the rules after it.
    if (pending.last() && pending.last()->isNew) context.openRuleIds << pending.last()->id;
  }
  context.openRuleIds = openIds;
  if (std::none_of(pending.begin(), pending.end(), [](const auto& p) { return p.has_value(); })) return reports;

  // All rules go in one transaction. A rule the database refuses undoes the whole pass, which
  // is then made again without it (its answers kept): the usual save pays for no savepoints.
  // So does a rule another program changed, once the user has been asked about it.
  const rulebase::RuleBase before = context.base;
  SavePass pass(rules, pending, stored);
  QStringList told;
  for (bool again = true; again;) {
    again = false;
    pass.askFirst(context.base, questions);
    // A rule to be written counts as failed until its write says otherwise.
    for (int i = 0; i < rules.size(); ++i)
      if (pending[i] && !pass.declined.contains(i)) reports[i].result = SaveResult::Failed;
    int writing = -1;
    try {
      platform::db::Connection connection(context.connectionString(db_names::kRules));
      platform::db::Transaction transaction(connection);
      const SavedRecords saved = pass.write(context.base, connection, reports, writing);
      storeDescriptions(context.base, saved);
      transaction.commit();
    } catch (const StoredRuleChanged& change) {
      context.base = before;
      const QString& id = pending[change.rule]->id;
      if (questions.overwriteStored(id, changeOf(change.expected, change.stored))) {
        pass.overwrite(change.rule, change.stored);
      } else {
        pass.declined.insert(change.rule);
        reports[change.rule] = {SaveResult::NotSaved, rules[change.rule].id, rules[change.rule].category};
        told << QStringLiteral("The rule database keeps rule %1 as the other program left it.\nRule was not Save !")
                    .arg(id);
      }
      again = true;
    } catch (const platform::db::DbError& error) {
      if (error.committed()) {
        // The rules are in the file: the save is done, with the disk's warning.
        QStringList saved;
        for (const SaveReport& report : reports)
          if (report.result == SaveResult::Saved) saved << report.id;
        if (!saved.isEmpty())
          told << rulebase::savedNotDurable(saved.size() == 1 ? QStringLiteral("Rule %1 was saved").arg(saved.first())
                                                              : QStringLiteral("%1 rules were saved").arg(saved.size()));
      } else {
        // Nothing of this pass reached the database: neither does anything stay in the rule base.
        context.base = before;
        told << refusal(error);
        // Another program's lock would refuse the pass made again, after another wait: the save ends.
        if (writing >= 0 && !error.inUse()) {
          pass.refused.insert(writing);
          again = true;
        } else {
          for (SaveReport& report : reports)
            if (report.result == SaveResult::Saved) report.result = SaveResult::Failed;
        }
      }
    }
  }
  for (const QString& text : told) questions.tell(text);
  return reports;
}

SaveReport saveRuleWindow(SaveContext& context, const WindowRule& rule, SaveCall call, SaveQuestions& questions) {
  return saveRuleWindows(context, {rule}, call, questions).first();
}

std::optional<int32_t> boxWholeNumber(const QString& text) {
  const std::optional<double> number = boxNumber(text);
  if (!number) return std::nullopt;
  const double whole = std::trunc(*number);
  if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(whole);
}

std::optional<int32_t> boxVersion(const QString& text) {
  const std::optional<double> number = boxNumber(text);
  return number ? rulebase::wholeVersion(*number) : std::nullopt;
}

QString keyThatDoesNotFit(const QString& box) {
  return QStringLiteral("Key of Bitmap %1 is no picture key: a key is a whole number up to %2.")
      .arg(box.trimmed())
      .arg(std::numeric_limits<int32_t>::max());
}

}  // namespace zelmo::saving
