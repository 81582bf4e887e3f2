// The sample rule base's dialog pages, read straight from its scripts for the designer's tests.
#pragma once

#include <QList>
#include <QString>

namespace zelmo::designer {

struct StoredRule {
  QString id, d, a, q;
};

// The rules of the sample rule base with a section D or A, in key order.
QList<StoredRule> sampleRules();

}  // namespace zelmo::designer
