// The first, plain implementation of the splitting, as an oracle for the fast one.
#pragma once

#include "zelmo/language/token_rows.h"

namespace zelmo::language::reference {
TokenRows splitPartIntoRowsAsBefore(QString& text, const QString& partName, bool keepComments);
}
