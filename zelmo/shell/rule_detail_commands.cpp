// The main window's commands on the active rule's details: its descriptions, its author and
// its category. Each changes the window (marked modified); the database, and then the rule
// base and the trees, follow on the save.
#include "zelmo/shell/main_window.h"

#include "platform/ui/ui_services.h"
#include "zelmo/saving/category_move.h"
#include "zelmo/shell/category_dialog.h"
#include "zelmo/shell/rule_detail_dialogs.h"
#include "zelmo/shell/rule_saving.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QLabel>

namespace zelmo::shell {

namespace {

using editor::RuleWindow;
using editor::WindowKind;

void inform(int message) {
  platform::ui::current().messageBox(msgText(message), msgText(1), platform::ui::Buttons::Ok,
                                     platform::ui::Icon::Information);
}

// A description or the author marks the part whose editor carries the window's own mark.
void markDetailChanged(RuleWindow& window, int completePart) {
  window.markPartModified(window.kind() == WindowKind::Complete ? completePart : 0);
}

}  // namespace

void MainWindow::bindRuleDetailRows() {
  commands_.bind("mnuInfo", [this](commands::Workbench&) { editRuleDescriptions(); });
  commands_.bind("tlbCompare_Author", [this](commands::Workbench&) { editRuleAuthor(); });
  commands_.bind("mnucategorieForActualRule", [this](commands::Workbench&) { moveRuleToCategory(); });
}

void MainWindow::editRuleDescriptions() {
  RuleWindow* window = ruleWindows_->active();
  if (!window) return;
  editor::RuleWindowState& state = ruleWindows_->slotsOf(window->kind()).state(window->slot());
  const saving::RuleDescriptions current{state.jointName, state.contents, state.jointName2nd};
  const std::optional<saving::RuleDescriptions> accepted = askDescriptions(this, context_.settings, current);
  if (!accepted || *accepted == current) return;
  state.jointName = accepted->shortText;
  state.contents = accepted->longText;
  state.jointName2nd = accepted->secondText;
  markDetailChanged(*window, rulebase::Q);
}

void MainWindow::editRuleAuthor() {
  RuleWindow* window = ruleWindows_->active();
  if (!window) return;
  editor::RuleWindowState& state = ruleWindows_->slotsOf(window->kind()).state(window->slot());
  const std::optional<QString> author = askAuthor(this, context_.settings, context_.ruleBase.authorList, state.authorName);
  if (!author) return;
  if (QLabel* panel = statusPanel(3)) panel->setText(*author);
  state.authorName = *author;
  state.authorText = saving::authorTextOf(context_.ruleBase.authorList, *author);
  markDetailChanged(*window, rulebase::P);
}

void MainWindow::moveRuleToCategory() {
  if (!hasActiveChild()) return;
  RuleWindow* window = ruleWindows_->active();
  if (!window) {
    inform(7);
    return;
  }
  CommandLockGuard guard(lock_);
  const bool complete = window->kind() == WindowKind::Complete;
  const CategoryDialogInput input{context_.ruleBase, window->category(),
                                  complete ? window->editor(rulebase::Q)->ruleText() : QString(), complete,
                                  [this](const QString& text) { return ruleWindows_->formatPart(text, "Q"); },
                                  [this] { return saving_->newCategory(); }, ruleWindows_->partColouring("Q")};
  const std::optional<CategoryDialogChoice> choice = askCategory(this, input);
  if (!choice || choice->category.isEmpty()) return;
  QString problem;
  const std::optional<saving::CategoryMove> move =
      saving::planCategoryMove(context_.ruleBase, window->ruleId(), window->category(), choice->category, problem);
  if (!problem.isEmpty()) {
    platform::ui::current().messageBox(problem, msgText(1), platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    return;
  }
  // The rule base and the trees follow when the save has written the new category.
  if (move) {
    window->setCategory(move->to);
    if (QLabel* panel = statusPanel(2)) panel->setText(msgText(127) + " " + move->to);
  }
  // A category without a signature leaves the rule's own part Q as it is; the window is marked
  // either way, so that the new category is saved.
  if (choice->withQ && !choice->qText.trimmed().isEmpty()) {
    window->editor(rulebase::Q)->setRuleText(choice->qText);
    window->markPartModified(rulebase::Q);
  } else {
    for (int part = 0; part < std::min(window->partCount(), int(rulebase::TPQ)); ++part) window->markPartModified(part);
  }
}

}  // namespace zelmo::shell
