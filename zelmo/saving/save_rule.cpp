// Saving the rule of one rule window.
#include "zelmo/saving/save_rule.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "zelmo/language/token_rows.h"
#include "zelmo/saving/rule_writer.h"
#include "zelmo/saving/save_checks.h"
#include "zelmo/saving/stored_form.h"

#include <cmath>

namespace zelmo::saving {

namespace {

bool inRuleBase(const rulebase::RuleBase& base, const QString& id) {
  for (const rulebase::RuleRecord& rule : base.ruleTable)
    if (rule.jointId.compare(id, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The record to write, or the text that tells which part does not fit.
std::optional<RuleSaveRecord> collectRecord(const WindowRule& rule, QString& problem) {
  RuleSaveRecord record;
  const int partCount = rule.complete ? 10 : 1;
  for (int part = 0; part < partCount; ++part) {
    const QString& name = language::kPartNames[part];
    const StoredPart stored = storedPartForm(rule.parts[part], name);
    if (!stored.fits()) {
      problem = QStringLiteral("Part %1 is too long: its last %2 rows do not fit.\nRule was not Save !")
                    .arg(name)
                    .arg(stored.rowsLeftOver);
      return std::nullopt;
    }
    record.parts[part] = stored.text;
  }
  record.jointName = rule.jointName;
  record.contents = rule.contents;
  record.jointName2nd = rule.jointName2nd;
  record.ownerText = rule.ownerText;
  if (rule.complete) {
    record.bitmapKey = int32_t(std::trunc(common::vb::val(rule.bitmapKey)));
    record.version = common::vb::val(rule.version);
  }
  return record;
}

void storeDescriptions(rulebase::RuleBase& base, const QString& id, const RuleSaveRecord& record) {
  for (rulebase::RuleRecord& entry : base.ruleTable) {
    if (entry.jointId.compare(id, Qt::CaseInsensitive) != 0) continue;
    entry.jointName = record.jointName.trimmed();
    entry.contents = record.contents.trimmed();
    entry.jointName2nd = record.jointName2nd.trimmed();
    return;
  }
}

}  // namespace

SaveReport saveRuleWindow(SaveContext& context, const WindowRule& rule, SaveCall call, SaveQuestions& questions) {
  if (!rule.modified && call != SaveCall::SaveAs) return {SaveResult::NotSaved, rule.id, rule.category};
  QString id = rule.id;
  QString category = rule.category;
  // A closing window asks first, named or not: No must close it without a naming dialog.
  if (call == SaveCall::Closing) {
    const SaveAnswer answer = questions.askSave(id, true);
    if (answer == SaveAnswer::No) return {SaveResult::NotSaved, id, category};
    if (answer == SaveAnswer::Cancel) return {SaveResult::Cancelled, id, category};
  }
  bool isNew = false;
  if (rule.neverNamed) {
    const auto naming = questions.nameNewRule(rule);
    if (!naming) {
      questions.tell(QStringLiteral("Rule have not name !\nRule was not Save !"));
      return {SaveResult::Failed, id, category};
    }
    id = naming->id;
    category = naming->category;
    isNew = true;
  } else if (call == SaveCall::SaveAs) {
    const auto name = questions.saveAsName(rule);
    if (!name) return {SaveResult::NotSaved, id, category};
    id = *name;
    isNew = true;
    if (!rule.complete && category.compare(rulebase::kCategoryUntitled, Qt::CaseInsensitive) == 0)
      category = QStringLiteral("Subrules");
  } else if (!inRuleBase(context.base, id)) {
    isNew = true;
  }
  if (isNew) {
    if (const NameProblem problem = checkNewName(context.base, id, context.openRuleIds); problem != NameProblem::None) {
      questions.tell(describe(problem) + QStringLiteral("\nRule was not Save !"));
      return {SaveResult::Failed, rule.id, rule.category};
    }
  }

  const CategoryWriter writeCategory = [&context](const QString& name, const QString& description) {
    addCategoryRow(context.connectionString, name, description);
  };
  try {
    QString checked = category;
    QString qText = rule.complete ? rule.parts[rulebase::Q] : QString();
    const bool fits = checkCategoryQ(context.base, writeCategory, checked, language::formating::lineBreaksToBlanks(qText));
    if (fits) {
      category = checked;
    } else if (!questions.saveDespiteCategory(category)) {
      return {SaveResult::NotSaved, rule.id, rule.category};
    }
    QString problem;
    const auto record = collectRecord(rule, problem);
    if (!record) {
      questions.tell(problem);
      return {SaveResult::Failed, rule.id, rule.category};
    }
    writeRule(context.connectionString, id, category, *record, isNew ? WriteMode::New : WriteMode::Edit);
    // The rule base follows only what the database now holds.
    if (isNew) registerRule(context.base, {id, rule.id, category, rule.complete, rule.parts});
    storeDescriptions(context.base, id, *record);
  } catch (const platform::db::DbError& error) {
    questions.tell(QStringLiteral("The rule database refused the save:\n%1\nRule was not Save !").arg(error.message()));
    return {SaveResult::Failed, rule.id, rule.category};
  }
  return {SaveResult::Saved, id, category};
}

}  // namespace zelmo::saving
