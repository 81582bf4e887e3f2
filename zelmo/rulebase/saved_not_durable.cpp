// The words for a change saved but not made durable.
#include "zelmo/rulebase/saved_not_durable.h"

#include "platform/db/db.h"

namespace zelmo::rulebase {

QString savedNotDurable(const QString& done, const platform::db::DbError& error) {
  QString cause = error.reason();
  if (cause.endsWith(u'.')) cause.chop(1);
  return QStringLiteral(
             "%1, but the disk reported an error while making it durable (%2). A power cut before the disk "
             "has settled may still lose it.")
      .arg(done, cause);
}

}  // namespace zelmo::rulebase
