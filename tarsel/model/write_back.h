// Writing an edited grid row back into the AutoCAD model: which model property an edit of a
// column changes, the profile-and-material key, and the "setprop" commands of a posted row, one
// per chunk of object handles.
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

// The separator of a profile-and-material key: "#@§@#" (§ is byte A7 of Windows-1251).
QString profMatSeparator();
// The key the add-on looks a catalogue profile up by: class, separator, profile.
QString MakeProfMatKey(const QString& profileClass, const QString& catalogueProfile, const QString& rowProfile);

// The profile the catalogue chose for the row (both empty when the edit came from the grid).
struct CatalogueChoice {
  QString profileClass;
  QString profile;  // the catalogue's section name
  bool chosen() const { return !profileClass.isEmpty(); }
};

// The host's materials: keys and run names at the same positions.
struct MaterialList {
  QStringList keys;
  QStringList runNames;
};

struct SetPropCommands {
  QStringList commands;  // one per handle chunk, ready for the send
  bool strict = false;   // a failed send was an error for the user before every failure was
  QString refusal;       // set: nothing is sent, the user is told this text
  bool modelStale = false;  // the grid no longer matches the model until the next read
};

// The commands that write the property of the row into the objects of the chunks. Every value
// goes in the command line's quoting, so no value can end the command or start another. Empty
// for a property the model does not take from the grid.
SetPropCommands setPropCommands(const QString& property, const RowText& row, const QStringList& chunks,
                                const CatalogueChoice& choice = {}, const MaterialList& materials = {});

}  // namespace tarsel
