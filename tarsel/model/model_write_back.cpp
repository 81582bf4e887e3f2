// The model property of a grid edit and its "setprop" commands.
#include "tarsel/model/model_write_back.h"

#include "tarsel/link/autocad_link.h"

namespace tarsel {

QString editedProperty(const QString& field, const RowText& row) {
  const QString name = field.toUpper();
  if (name == QLatin1String("PROFILE") || name == QLatin1String("MATER") || name == QLatin1String("MATER_RN"))
    return QStringLiteral("PROFMAT");
  if (name == QLatin1String("USILM") || name == QLatin1String("USILN") || name == QLatin1String("USILQ"))
    return QStringLiteral("MNQ");
  if (name == QLatin1String("MNAME") || name == QLatin1String("GRKONSTR") || name == QLatin1String("LIST_NUMB"))
    return row(QStringLiteral("ismp")).trimmed() == QLatin1String("1") ? name : QString();
  if (name == QLatin1String("KMNAME") || name == QLatin1String("COVER"))
    return row(QStringLiteral("profclass")) == QLatin1String("stair") ? QString() : name;
  if (name == QLatin1String("ROLE"))
    return row(QStringLiteral("mater")).isEmpty() && row(QStringLiteral("be_pl")) != QLatin1String("plate") ? QString()
                                                                                                           : name;
  return name;
}

SetPropCommands setPropCommands(const QString& property, const RowText& row, const QStringList& chunks) {
  struct Rule {
    const char* property;
    const char* modelName;
    const char* field;  // nullptr: the three forces
    bool strict;
  };
  static const Rule rules[] = {
      {"MNAME", "annot", "mname", false},         {"NOTE", "note", "note", false},
      {"ROLE", "role", "typ", false},             {"KMNAME", "markakm", "KMNAME", false},
      {"LIST_NUMB", "list_numb", "list_numb", true}, {"COVER", "cover", "cover", true},
      {"MNQ", "mnq", nullptr, false},             {"ESKIZ", "eskiz", "eskiz", true},
      {"GRKONSTR", "grkonstr", "grkonstr", true},
  };
  SetPropCommands out;
  for (const Rule& rule : rules) {
    if (property != QLatin1String(rule.property)) continue;
    const QString value =
        rule.field ? quotedValue(row(QString::fromLatin1(rule.field)))
                   : QStringLiteral("(%1 %2 %3)")
                         .arg(quotedValue(row(QStringLiteral("usilm"))), quotedValue(row(QStringLiteral("usiln"))),
                              quotedValue(row(QStringLiteral("usilq"))));
    out.strict = rule.strict;
    for (const QString& chunk : chunks)
      out.commands << QStringLiteral("setprop %1 \"%2\" %3").arg(chunk, QString::fromLatin1(rule.modelName), value);
  }
  return out;
}

}  // namespace tarsel
