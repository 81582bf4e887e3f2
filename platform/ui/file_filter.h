// File-dialog filters: the Windows form "Desc|*.a;*.b|Desc2|*.*" turned into Qt's.
#pragma once

#include <QString>

namespace platform::ui {

// "RULE files (*.mdb)|*.mdb|All files|*.*" -> "RULE files (*.mdb);;All files (*)". The
// patterns shown in the description are the ones that filter; "*.*" means every file. A text
// without "|" is taken to be in Qt's form already and returned unchanged.
QString toQtFilter(const QString& filter);

}  // namespace platform::ui
