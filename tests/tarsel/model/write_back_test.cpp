// The write-back of grid edits: the guard's property per column and row, the setprop command
// texts of every property, the profile-and-material key and the four "profmat" values.
#include "tarsel/model/write_back.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QHash>

#include "tarsel/link/autocad_link.h"

using namespace tarsel;

TEST(TarselWriteBack, EditedPropertyAndSetPropCommands) {
  struct Case {
    const char* field;
    QHash<QString, QString> row;
    const char* property;
  };
  const Case cases[] = {
      {"mname", {{"ismp", "1"}}, "MNAME"},       {"MNAME", {{"ismp", "0"}}, ""},
      {"LIST_NUMB", {{"ismp", ""}}, ""},         {"GRKONSTR", {{"ismp", "1"}}, "GRKONSTR"},
      {"mater_rn", {}, "PROFMAT"},               {"PROFILE", {}, "PROFMAT"},
      {"USILQ", {}, "MNQ"},                      {"KMNAME", {{"profclass", "stair"}}, ""},
      {"COVER", {{"profclass", "I"}}, "COVER"},  {"role", {{"mater", ""}, {"be_pl", "beam"}}, ""},
      {"ROLE", {{"mater", ""}, {"be_pl", "plate"}}, "ROLE"}, {"note", {}, "NOTE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(editedProperty(c.field, [&](const QString& f) { return c.row.value(f); }), c.property) << c.field;

  const QHash<QString, QString> row{{"note", "a\" (b)\r_erase"}, {"usilm", "1"}, {"usiln", ""}, {"usilq", "3 kN"}, {"list_numb", "7"}};
  const RowText text = [&](const QString& f) { return row.value(f); };
  const SetPropCommands note = setPropCommands("NOTE", text, {"1A:1B", "1C"});
  EXPECT_EQ(note.commands, (QStringList{"setprop 1A:1B \"note\" " + quotedValue(row["note"]), "setprop 1C \"note\" " + quotedValue(row["note"])}));
  EXPECT_FALSE(note.commands.front().contains('\r'));
  EXPECT_FALSE(note.strict);
  const SetPropCommands forces = setPropCommands("MNQ", text, {"2F"});
  EXPECT_EQ(forces.commands, QStringList{"setprop 2F \"mnq\" (\"1\" \"\" \"3 kN\")"});
  EXPECT_TRUE(setPropCommands("LIST_NUMB", text, {"2F"}).strict);
  EXPECT_TRUE(setPropCommands("QTY", text, {"2F"}).commands.isEmpty());
}

TEST(TarselWriteBack, MakeProfMatKey) {
  const QString sep = QStringLiteral("#@") + QChar(0xA7) + QStringLiteral("@#");
  struct Case {
    const char *cls, *catalogue, *row, *key;
  };
  const Case cases[] = {
      {"_8568", "10", "_300x10", "_8568|10"},         {"_3626", "12", "_200x8", "_3626|12"},
      {"_19903", "_10", "_300x10", "_19903|_300x10"}, {"I26020-93", "30Б1", "30Б1", "I26020-83|30Б1"},
      {"L8509-93", "L63x6", "L50x5", "L8509-93|L63x6"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeProfMatKey(c.cls, c.catalogue, c.row), QString::fromUtf8(c.key).replace("|", sep)) << c.cls;
}

TEST(TarselWriteBack, ProfMatValues) {
  const MaterialList materials{{"m1", "m2"}, {"С245", "С345"}};
  QHash<QString, QString> row{{"mater_rn", "С345"}, {"eskiz", "Dvutavr"}, {"profile", "2L50x5"}, {"be_pl", "beam"}};
  const RowText text = [&](const QString& f) { return row.value(f); };
  const QString sep = profMatSeparator();
  struct Case {
    const char* bePl;
    CatalogueChoice choice;
    QString value;
    bool stale;
  };
  const Case cases[] = {
      {"beam", {"L8509-93", "L63x6"}, quotedValue("[L8509-93" + sep + "L63x6]") + " \"m2\" \"Dvutavr\"", true},
      {"beam", {}, "\"[***]\" \"m2\" \"Dvutavr\"", true},
      {"spec", {}, "\"[2L50x5]\" \"m2\" \"Dvutavr\"", true},
      {"beam", {"stair", "ЛМ-1"}, "\"ЛМ-1\" \"stair\" \"\"", false},
  };
  for (const Case& c : cases) {
    row["be_pl"] = c.bePl;
    const SetPropCommands sends = setPropCommands("PROFMAT", text, {"1A:1B", "2C"}, c.choice, materials);
    EXPECT_TRUE(sends.refusal.isEmpty());
    EXPECT_EQ(sends.commands, (QStringList{"setprop 1A:1B \"profmat\" " + c.value, "setprop 2C \"profmat\" " + c.value}));
    EXPECT_EQ(sends.modelStale, c.stale) << c.bePl;
  }
  // A material the host does not know: nothing is sent and the user is told.
  row["mater_rn"] = "С999";
  const SetPropCommands refused = setPropCommands("PROFMAT", text, {"1A"}, {}, materials);
  EXPECT_TRUE(refused.commands.isEmpty());
  EXPECT_EQ(refused.refusal, "Материал С999 не найден");
}
