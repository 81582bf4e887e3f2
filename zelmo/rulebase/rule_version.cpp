// The one rule for what a rule's version may be.
#include "zelmo/rulebase/rule_version.h"

#include <cmath>
#include <limits>

namespace zelmo::rulebase {

std::optional<int32_t> wholeVersion(double number) {
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(number);
}

QString versionThatDoesNotFit(const QString& shown) {
  return QStringLiteral("Version %1 is no whole number from %2 to %3.")
      .arg(shown)
      .arg(std::numeric_limits<int32_t>::min())
      .arg(std::numeric_limits<int32_t>::max());
}

}  // namespace zelmo::rulebase
