// The words for a change saved but not made durable.
#include "zelmo/rulebase/saved_not_durable.h"

namespace zelmo::rulebase {

QString savedNotDurable(const QString& done) {
  // The layer's reason for such a failure is this same warning (the sync names no cause of its
  // own), so it is not repeated here.
  return QStringLiteral(
             "%1, but the disk reported an error while making it durable. A power cut before the disk "
             "has settled may still lose it.")
      .arg(done);
}

}  // namespace zelmo::rulebase
