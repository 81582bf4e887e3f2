// The words for a change that the rule database holds although the disk reported an error
// while making it durable: a change done, told with the disk's warning.
#pragma once

#include <QString>

namespace zelmo::rulebase {

// `done` says what was done ("Rule BC_EndPlate was saved"); the warning follows, for one message
// box.
QString savedNotDurable(const QString& done);

}  // namespace zelmo::rulebase
