// Writing an edited grid row back into the AutoCAD model: which model property an edit of a
// column changes, and the "setprop" commands of a posted row, one per chunk of object handles.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarsel {

// The grid values of one row, as the write-back reads them.
using RowText = std::function<QString(const QString& field)>;

// EditedProperty of an edit of the field on the row: "MNAME", "NOTE", "ROLE", "KMNAME",
// "PROFMAT", "LIST_NUMB", "COVER", "MNQ", "ESKIZ", "GRKONSTR" or any other column's own name
// in upper case; empty when the edit is refused on that row.
QString editedProperty(const QString& field, const RowText& row);

struct SetPropCommands {
  QStringList commands;  // one per handle chunk, ready for the send
  bool strict = false;   // a failed send is an error for the user (else it is ignored)
};

// The commands that write the property of the row into the objects of the chunks. Values go in
// the command line's quoting, so no value can end the command or start another. Empty for a
// property the model does not take from the grid; "PROFMAT" (profile and material, with its
// catalogue choice) is not written from here.
SetPropCommands setPropCommands(const QString& property, const RowText& row, const QStringList& chunks);

}  // namespace tarsel
