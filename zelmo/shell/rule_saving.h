// The rule windows' side of saving: Save, Save As, Save All, the save of a closing window and
// at exit, rename and delete of rules and new categories, on top of the saving library.
#pragma once

#include "zelmo/saving/save_rule.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelmo::editor {
class RuleWindow;
}

namespace zelmo::shell {

struct ZelmoContext;
class RuleWindows;

class RuleSaving {
 public:
  // refreshTrees rebuilds the rule trees from the rule base; status sets a status-bar panel.
  using StatusPanel = std::function<void(int panel, const QString& text)>;
  RuleSaving(QWidget* parent, ZelmoContext& context, RuleWindows& windows, std::function<void()> refreshTrees,
             StatusPanel status = {});

  saving::SaveResult save(editor::RuleWindow& window, saving::SaveCall call);
  // The Save All dialog over the changed windows; true when every chosen window was saved
  // (or the user chose No). At exit Cancel is offered and counts as false.
  bool saveAll(bool atExit);
  void renameRule(const QString& id);
  // Asks first; closing the rule's window afterwards may still save it again.
  void deleteRule(const QString& id);
  // The name of the category created, nullopt when none was.
  std::optional<QString> newCategory();

 private:
  saving::WindowRule readWindow(editor::RuleWindow& window) const;
  // Shows a saved rule's name and category in its window; true when the trees must follow.
  bool showSaved(editor::RuleWindow& window, const saving::SaveReport& report);
  QStringList otherOpenIds(const editor::RuleWindow* except) const;
  QString nameProblem(const QString& name, const editor::RuleWindow* except) const;
  // What is wrong with a new name beside the rule base and these open rules; empty when nothing.
  QString nameProblem(const QString& name, const QStringList& openIds) const;

  QWidget* parent_;
  ZelmoContext& context_;
  RuleWindows& windows_;
  std::function<void()> refreshTrees_;
  StatusPanel status_;
};

}  // namespace zelmo::shell
