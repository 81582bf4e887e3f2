// The text that tells the user what an import could not do: short enough for a message box
// whatever the number of failures.
#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::exchange {

// The box text for the failures of an import, each given as "item: why". It says how many
// items failed, then one line per reason (in the order the reasons first came, each ended as a
// sentence) naming the first few items of that reason and how many more there are; after a few
// reasons the rest are counted only. Empty for no failures.
QString importFailureReport(const QStringList& failures);

// The box text of an import that a database's refusal stopped, given the refusal's message: the
// cause as a sentence of its own, then what that means for the items after it.
QString importStoppedReport(const QString& refusal);

// A cause that ends a sentence, with the full stop it needs before the next one (no second one
// when it has one).
QString withFullStop(const QString& cause);

}  // namespace zelmo::exchange
