// The run names of the element roles (host table ModelRole), as the statements name roles.
#pragma once

#include <QHash>
#include <QString>

namespace tarsel {
class Tzs56;
}

namespace tarsel::reports {

// Key → RunName of ModelRole on the shared host base connection; empty when it does not open.
QHash<QString, QString> roleRunNames(const Tzs56* zs56);

}  // namespace tarsel::reports
