// The export selection dialog's lists as data: what its three tabs offer, how Add fills the
// export list and how the find panel picks an item by the typed beginning of its name.
#pragma once

#include "zelmo/rulebase/rule_base.h"

#include <QStringList>

namespace zelmo::exchange {

struct ExportSelectLists {
  QStringList completeRules;  // ids of the complete-rule list
  QStringList subRules;       // ids of the sub-rule list
  QStringList categories;     // every category, "None" and "Untitled" included
};
ExportSelectLists exportSelectLists(const rulebase::RuleBase& base);

// Adds ids to the export list: repeats (exact comparison) and ids already there are left out.
void addToExportList(QStringList& exportList, const QStringList& ids);
// The rule ids of the named categories (exact names), in category order: how a category tab's
// selection is added; empty rules can be chosen only this way.
QStringList rulesOfCategories(const rulebase::RuleBase& base, const QStringList& categories);

// The item the find panel selects: the first item (in list order) that begins with the longest
// beginning of text that any item begins with, ignoring case; -1 for an empty text or when no
// item shares even the first character.
int findByPrefix(const QStringList& items, const QString& text);

}  // namespace zelmo::exchange
