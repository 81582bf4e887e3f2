// Mark labels of a working drawing as the add-on lists them ("2xК1", "К1", "Б1 (3)"): the
// mark a label names, how many elements it counts, and matching marks against them.
#pragma once

#include "tarsel/link/autocad_link.h"

#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

namespace tarsel::reports {

// The mark a label names: the text after a leading count "<n>x", without a trailing " (<n>)",
// trimmed. Other labels name themselves.
QString markOfLabel(const QString& label);

// The elements a label counts: the integer before its first "x", else 1.
int labelCount(const QString& label);

// The sum of the counts of the labels that name the mark (exactly: К1 never counts АК1).
int LabelCount(const QStringList& labels, const QString& mark);

// The index of the first label that names the mark; -1 when none does.
int FindInList(const QStringList& labels, const QString& mark);

// Has the add-on list the labels of the active drawing ("GetLabels <mode>", a failed send is
// ignored) and reads them from table dwgmarks.
QStringList drawingLabels(const AcadApplication& app, platform::db::Connection& own, int mode);

// Whether a label text is a whole number (a position label, not a mark).
bool isNumberLabel(const QString& label);

}  // namespace tarsel::reports
