// The names the pick dialogs offer: all, complete, empty or sub rules, or the complete rules
// that miss a part, sorted by character code; and the entry a typed prefix selects.
#pragma once

#include "zelmo/rulebase/rule_base.h"

#include <QStringList>

namespace zelmo::rulebase {

// kind 'A' every rule of the index, 'C' complete, 'N' empty, 'S' sub rules.
QStringList pickNames(const RuleBase& base, char kind);
// The complete rules whose part is missing.
QStringList toDoNames(const RuleBase& base, Part part);
// The first name sharing the longest beginning with the typed text (ignoring case, longer
// beginnings first); -1 when the text is empty or no name shares even its first character.
int selectByPrefix(const QStringList& names, const QString& typed);

}  // namespace zelmo::rulebase
