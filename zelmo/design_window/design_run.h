// One designer run on a complete-rule window: its sections D, A and Q read into the model, the
// designer window shown, and by its result D and A (and Q) written back into the rule window.
#pragma once

#include "zelmo/design_window/design_window.h"
#include "zelmo/designer/item_sources.h"

namespace zelmo::editor {
class RuleWindow;
}

namespace zelmo::design_window {

struct DesignRun {
  DesignerServices window;
  QList<language::TableListEntry> catalogue;
  designer::SourceColumnReader readColumns;
  // How a part's text is laid out in its editor.
  std::function<QString(const QString& text, const QString& part)> formatPart;
  // The values evaluating Q left (row 0 the value pushed last).
  designer::ItemValues stack;
};

// Shows the designer modally on the rule window's dialog page and writes back by its result.
DesignResult designActiveRule(editor::RuleWindow& window, const DesignRun& run, QWidget* parent);

// Writes the designed sections into the rule window, D, then A, then Q (only withValues), each
// marked changed. Either every part is written or, on a failure, none is: the window keeps its
// texts and the failure is returned.
std::optional<QString> writeDesignedSections(editor::RuleWindow& window, DialogPage& page, bool withValues,
                                             const std::function<QString(const QString&, const QString&)>& formatPart);

}  // namespace zelmo::design_window
