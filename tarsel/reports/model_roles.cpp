// Reading the role names of the host base database.
#include "tarsel/reports/model_roles.h"

#include "platform/db/reader.h"
#include "tarsel/model/zs56.h"

namespace tarsel::reports {

QHash<QString, QString> roleRunNames(const Tzs56* zs56) {
  QHash<QString, QString> names;
  platform::db::Connection* base = zs56 ? zs56->sharedConnection(QString::fromLatin1(kSharedBase)) : nullptr;
  if (!base) return names;
  try {
    platform::db::Reader roles(*base, QStringLiteral("SELECT \"Key\", \"RunName\" FROM \"ModelRole\" ORDER BY rowid"));
    while (roles.next())
      if (!names.contains(roles.text(0))) names.insert(roles.text(0), roles.text(1));
  } catch (const platform::db::DbError&) {
  }
  return names;
}

}  // namespace tarsel::reports
