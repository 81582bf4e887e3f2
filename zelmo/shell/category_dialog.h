// ActualCategorie: the dialog that chooses another category for the rule of the active
// window, offering first the categories whose Q signature fits the rule.
#pragma once

#include "zelmo/editor/code_editor.h"
#include "zelmo/rulebase/rule_base.h"

#include <functional>
#include <optional>

class QWidget;

namespace zelmo::shell {

struct CategoryDialogInput {
  const rulebase::RuleBase& base;
  QString current;  // the window's category
  QString qText;    // the rule's part Q; empty for a sub rule
  bool complete = true;
  // Lays out a part's text as the rule windows show it.
  std::function<QString(const QString& text)> formatQ;
  // Creates a category through its own dialog; its name, or nullopt when none was created.
  std::function<std::optional<QString>()> newCategory;
  // Colours the Q preview as the part editors colour part Q; none leaves it plain.
  editor::Colouring colourQ;
};

struct CategoryDialogChoice {
  QString category;   // may be empty: the user chose none
  bool withQ = false;  // "OK with Q": the rule's part Q becomes the category's signature
  QString qText;       // that signature as the preview shows it
};

// nullopt for Cancel, which changes nothing.
std::optional<CategoryDialogChoice> askCategory(QWidget* parent, const CategoryDialogInput& input);

}  // namespace zelmo::shell
