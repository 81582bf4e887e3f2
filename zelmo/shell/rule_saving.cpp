// Saving, renaming and deleting rules from the rule windows and the trees.
#include "zelmo/shell/rule_saving.h"

#include "platform/db/db.h"
#include "platform/ui/ui_services.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/rulebase/saved_not_durable.h"
#include "zelmo/saving/rule_writer.h"
#include "zelmo/saving/save_checks.h"
#include "zelmo/shell/rule_detail_dialogs.h"
#include "zelmo/shell/rule_dialogs.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"
#include "zelmo/shell/zelmo_context.h"

#include <QLineEdit>

namespace zelmo::shell {

using editor::RuleWindow;
using editor::WindowKind;
using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageResult;
using saving::SaveCall;
using saving::SaveResult;

namespace {

void tell(const QString& text, Icon icon = Icon::Information) {
  platform::ui::current().messageBox(text, msgText(1), Buttons::Ok, icon);
}

bool askOverwrite(const QString& question) {
  return platform::ui::current().messageBox(question, msgText(1), Buttons::YesNo, Icon::Question) == MessageResult::Yes;
}

// What another program did to a rule since a window read it, in words.
QString storedChangeText(const QString& id, saving::StoredChange change) {
  switch (change) {
    case saving::StoredChange::Changed:
      return "Rule " + id + " was changed in the rule database by another program since this window read it !";
    case saving::StoredChange::Deleted:
      return "Rule " + id + " was deleted from the rule database by another program since this window read it !";
    case saving::StoredChange::Added: return "Another program saved a rule " + id + " in the rule database meanwhile !";
  }
  return {};
}

// The dialogs of a save, on top of the window's rule base and open windows.
class DialogQuestions : public saving::SaveQuestions {
 public:
  DialogQuestions(QWidget* parent, ZelmoContext& context, NameCheck check)
      : parent_(parent), settings_(context.settings), base_(context.ruleBase), check_(std::move(check)) {}
  std::optional<Naming> nameNewRule(const saving::WindowRule& rule) override {
    QStringList categories;
    for (const rulebase::CategoryRecord& c : base_.categoryTable) categories << c.subtypename;
    // An unnamed window's "Untitled" is no choice: a complete rule starts at the first
    // category, a sub rule at "Subrules".
    QString preselected = rule.category;
    if (preselected.startsWith(u"Untitled", Qt::CaseInsensitive))
      preselected = rule.complete ? categories.value(0) : QStringLiteral("Subrules");
    const auto choice = askNewRule(parent_, settings_, categories, preselected, check_);
    if (!choice) return std::nullopt;
    return Naming{choice->id, choice->category};
  }
  std::optional<QString> saveAsName(const saving::WindowRule& rule) override {
    return askSaveAsName(parent_, settings_, rule.id, check_);
  }
  saving::SaveAnswer askSave(const QString& id, bool cancelAllowed) override {
    return askSaveOrDelete(parent_, settings_, RuleQuestion::Save, id, cancelAllowed);
  }
  bool saveDespiteCategory(const QString& category) override {
    return platform::ui::current().messageBox(msgText(21) + " " + category + " " + msgText(22) + "\n" + msgText(23),
                                              msgText(1), Buttons::YesNo, Icon::Question) == MessageResult::Yes;
  }
  bool overwriteStored(const QString& id, saving::StoredChange change) override {
    return askOverwrite(storedChangeText(id, change) + "\n" + msgText(23));
  }
  void tell(const QString& text) override {
    if (kept_) kept_->append(text);
    else shell::tell(text);
  }
  // From now on what the save tells is kept in `texts`, to be told in one box.
  void keepTold(QStringList* texts) { kept_ = texts; }

 private:
  QStringList* kept_ = nullptr;
  QWidget* parent_;
  platform::settings::SettingsStore& settings_;
  const rulebase::RuleBase& base_;
  NameCheck check_;
};

template <typename List>
void removeById(List& list, const QString& id) {
  list.removeIf([&](const auto& entry) { return entry.jointId.compare(id, Qt::CaseInsensitive) == 0; });
}

}  // namespace

RuleSaving::RuleSaving(QWidget* parent, ZelmoContext& context, RuleWindows& windows, std::function<void()> refreshTrees,
                       StatusPanel status)
    : parent_(parent),
      context_(context),
      windows_(windows),
      refreshTrees_(std::move(refreshTrees)),
      status_(std::move(status)) {}

saving::WindowRule RuleSaving::readWindow(RuleWindow& window) const {
  saving::WindowRule rule;
  rule.complete = window.kind() == WindowKind::Complete;
  rule.id = window.ruleId();
  rule.neverNamed = window.neverNamed();
  rule.category = window.category();
  rule.modified = window.isModified();
  for (int part = 0; part < window.partCount(); ++part) rule.parts[part] = window.editor(part)->ruleText();
  if (rule.complete) {
    rule.version = window.versionBox()->text();
    rule.bitmapKey = window.bitmapKeyBox()->text();
  }
  const editor::RuleWindowState& state = windows_.slotsOf(window.kind()).state(window.slot());
  rule.ownerText = state.authorText;
  rule.jointName = state.jointName;
  rule.contents = state.contents;
  rule.jointName2nd = state.jointName2nd;
  rule.storedStamp = state.storedStamp;
  return rule;
}

QStringList RuleSaving::otherOpenIds(const RuleWindow* except) const {
  QStringList ids;
  for (const RuleWindow* w : windows_.openWindows())
    if (w != except && !w->neverNamed()) ids << w->ruleId();
  return ids;
}

QString RuleSaving::nameProblem(const QString& name, const RuleWindow* except) const {
  return nameProblem(name, otherOpenIds(except));
}

QString RuleSaving::nameProblem(const QString& name, const QStringList& openIds) const {
  const saving::NameProblem problem = saving::checkNewName(context_.ruleBase, name, openIds);
  if (problem == saving::NameProblem::None) return {};
  const int message = saving::messageOf(problem);
  return message ? msgText(message) : saving::describe(problem, context_.ruleBase, name);
}

SaveResult RuleSaving::save(RuleWindow& window, SaveCall call) {
  saving::SaveContext context{context_.lookup(), context_.ruleBase, otherOpenIds(&window)};
  DialogQuestions questions(parent_, context_,
                            [this, &window](const QString& name) { return nameProblem(name, &window); });
  const saving::SaveReport report = saving::saveRuleWindow(context, readWindow(window), call, questions);
  if (showSaved(window, report) && refreshTrees_) refreshTrees_();
  return report.result;
}

bool RuleSaving::showSaved(RuleWindow& window, const saving::SaveReport& report) {
  if (report.result != SaveResult::Saved) return false;
  const bool renamed = window.ruleId() != report.id || window.neverNamed();
  windows_.showSavedAs(window, report.id, report.category);
  windows_.slotsOf(window.kind()).state(window.slot()).storedStamp = report.stamp;
  if (window.kind() == WindowKind::Complete) {
    window.versionBox()->setText(report.version);
    window.bitmapKeyBox()->setText(report.bitmapKey);
  }
  window.markSaved();
  // Save All saves windows behind the active one: the status bar names the active window's rule.
  if (status_ && &window == windows_.active()) {
    status_(1, msgText(126) + " " + report.id);
    status_(2, msgText(127) + " " + report.category);
  }
  return renamed || report.placeChanged;
}

bool RuleSaving::saveAll(bool atExit) {
  QList<RuleWindow*> changed;
  QStringList rows;
  for (RuleWindow* w : windows_.openWindows()) {
    if (!w->isModified()) continue;
    changed << w;
    rows << (w->kind() == WindowKind::Complete ? "CR - " : "SR - ") + w->ruleId();
  }
  if (changed.isEmpty()) return true;
  // Only the exit may be cancelled.
  const std::optional<QList<int>> ticked = askSaveAll(parent_, context_.settings, rows, atExit);
  if (!ticked) return false;
  // One transaction for all; the naming dialog's check also sees the names given earlier in this run.
  QList<saving::WindowRule> rules;
  for (int row : *ticked) rules << readWindow(*changed[row]);
  saving::SaveContext context{context_.lookup(), context_.ruleBase, otherOpenIds(nullptr)};
  DialogQuestions questions(parent_, context_, [this, &context](const QString& name) { return nameProblem(name, context.openRuleIds); });
  // One box for the whole run: a database that refuses the save is told with the rules it kept out.
  QStringList told;
  questions.keepTold(&told);
  const QList<saving::SaveReport> reports = saving::saveRuleWindows(context, rules, SaveCall::SaveAll, questions);
  QStringList notSaved;
  bool renamed = false;
  for (int i = 0; i < reports.size(); ++i) {
    RuleWindow& window = *changed[(*ticked)[i]];
    if (reports[i].result == SaveResult::Failed || reports[i].result == SaveResult::Cancelled)
      notSaved << window.ruleId();
    renamed = showSaved(window, reports[i]) || renamed;
  }
  if (renamed && refreshTrees_) refreshTrees_();
  if (!notSaved.isEmpty()) told << "These rules were not saved:\n" + notSaved.join(u'\n');
  if (!told.isEmpty()) tell(told.join(QStringLiteral("\n\n")), notSaved.isEmpty() ? Icon::Information : Icon::Warning);
  return notSaved.isEmpty();
}

void RuleSaving::renameRule(const QString& id) {
  if (id.isEmpty() || id.startsWith(u"Untitled", Qt::CaseInsensitive)) return;
  const auto newId =
      askSaveAsName(parent_, context_.settings, id, [this](const QString& name) { return nameProblem(name, nullptr); });
  if (!newId) return;
  QString notDurable;
  // Rows another program stored under the new name meanwhile are replaced only after Yes.
  for (rulebase::RuleStamp replacing;;) {
    saving::RenameResult renamed;
    try {
      renamed = saving::renameRuleRows(context_.lookup(), id, *newId, replacing);
    } catch (const platform::db::DbError& error) {
      if (!error.committed()) {
        tell("The rule database refused the rename:\n" + error.message(), Icon::Critical);
        return;
      }
      notDurable = rulebase::savedNotDurable("Rule " + id + " was renamed " + *newId);
    }
    if (renamed.outcome == saving::RenameResult::NoSuchRule) {
      tell("The rule " + id + " is not in the rule database.", Icon::Warning);
      return;
    }
    if (renamed.outcome == saving::RenameResult::Renamed) break;
    if (!renamed.newIdStamp.isEmpty() && !askOverwrite(storedChangeText(*newId, saving::StoredChange::Added) +
                                                       "\nYou want replace it with rule " + id + " ?")) {
      tell("The rule database keeps rule " + *newId + " as the other program left it.\nRule " + id +
           " was not renamed !");
      return;
    }
    replacing = renamed.newIdStamp;
  }
  // The database holds the new name only: so does the rule base.
  rulebase::RuleBase& base = context_.ruleBase;
  auto rename = [&](auto& list) {
    for (auto& entry : list)
      if (entry.jointId.compare(id, Qt::CaseInsensitive) == 0) entry.jointId = *newId;
  };
  rename(base.ruleTable);
  rename(base.completeRuleList);
  rename(base.emptyRuleList);
  rename(base.subRuleList);
  for (rulebase::CategoryRecord& category : base.categoryTable)
    for (QString& rule : category.rules)
      if (rule.compare(id, Qt::CaseInsensitive) == 0) rule = *newId;
  for (RuleWindow* w : windows_.openWindows()) {
    if (w->neverNamed() || w->ruleId().compare(id, Qt::CaseInsensitive) != 0) continue;
    windows_.showSavedAs(*w, *newId, w->category());
    if (w == windows_.active() && status_) status_(1, msgText(126) + " " + *newId);
  }
  if (refreshTrees_) refreshTrees_();
  if (!notDurable.isEmpty()) tell(notDurable, Icon::Warning);
}

void RuleSaving::deleteRule(const QString& id) {
  if (id.isEmpty() || id.startsWith(u"Untitled", Qt::CaseInsensitive)) return;
  if (askSaveOrDelete(parent_, context_.settings, RuleQuestion::Delete, id, false) != saving::SaveAnswer::Yes) return;
  QString notDurable;
  try {
    saving::deleteRuleRows(context_.lookup(), id);
  } catch (const platform::db::DbError& error) {
    if (!error.committed()) {
      tell("The rule database refused the delete:\n" + error.message(), Icon::Critical);
      return;
    }
    notDurable = rulebase::savedNotDurable("Rule " + id + " was deleted");
  }
  rulebase::RuleBase& base = context_.ruleBase;
  removeById(base.ruleTable, id);
  removeById(base.completeRuleList, id);
  removeById(base.emptyRuleList, id);
  removeById(base.subRuleList, id);
  for (rulebase::CategoryRecord& category : base.categoryTable)
    category.rules.removeIf([&](const QString& rule) { return rule.compare(id, Qt::CaseInsensitive) == 0; });
  if (refreshTrees_) refreshTrees_();
  if (!notDurable.isEmpty()) tell(notDurable, Icon::Warning);
  for (RuleWindow* w : windows_.openWindows()) {
    if (w->neverNamed() || w->ruleId().compare(id, Qt::CaseInsensitive) != 0) continue;
    // This program deleted the rule: saving the window stores it again without asking.
    windows_.slotsOf(w->kind()).state(w->slot()).storedStamp.clear();
    w->parentWidget()->close();  // a modified window still asks whether to save
    break;
  }
}

std::optional<QString> RuleSaving::newCategory() {
  const auto chosen = askNewCategory(parent_, [this](const QString& name) {
    return context_.ruleBase.isNewCategoryName(name) ? saving::newCategoryNameProblem(context_.ruleBase, name) : msgText(16);
  });
  if (!chosen) return std::nullopt;
  QString notDurable;
  try {
    saving::addCategory(
        context_.ruleBase,
        [&](const QString& name, const QString& description) {
          try {
            saving::addCategoryRow(context_.lookup(), name, description);
          } catch (const platform::db::DbError& error) {
            if (!error.committed()) throw;
            notDurable = rulebase::savedNotDurable("Category " + name + " was added");
          }
        },
        chosen->name, chosen->description);
  } catch (const platform::db::DbError& error) {
    tell("The rule database refused the new category:\n" + error.message(), Icon::Critical);
    return std::nullopt;
  }
  if (refreshTrees_) refreshTrees_();
  if (!notDurable.isEmpty()) tell(notDurable, Icon::Warning);
  return chosen->name;
}

}  // namespace zelmo::shell
