// The separator of the fields in a statement's record rows ("=="), the form every statement's
// rows, keys and Excel twins share.
#pragma once

#include <QString>

namespace tarsel::reports {

inline const QString kSep = QStringLiteral("==");

}  // namespace tarsel::reports
