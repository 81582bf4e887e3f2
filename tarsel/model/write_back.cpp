// The model property of a grid edit and its "setprop" commands.
#include "tarsel/model/write_back.h"

#include "tarsel/link/autocad_link.h"

namespace tarsel {

namespace {

bool is(const QString& text, const char* word) { return text == QLatin1String(word); }

// The value of "profmat": profile (in brackets, or a stair's name), material key, sketch kind.
SetPropCommands profMatCommands(const RowText& row, const QStringList& chunks, const CatalogueChoice& choice,
                                const MaterialList& materials) {
  SetPropCommands out;
  out.strict = true;
  const QString runName = row(QStringLiteral("mater_rn"));
  const qsizetype at = runName.isEmpty() ? -1 : materials.runNames.indexOf(runName);
  if (at < 0 || at >= materials.keys.size()) {
    out.refusal = QStringLiteral("Материал %1 не найден").arg(runName);
    return out;
  }
  const QString material = materials.keys[at];
  const QString eskiz = quotedValue(row(QStringLiteral("eskiz")));
  QString value;
  if (is(row(QStringLiteral("be_pl")), "spec")) {
    value = quotedValue(QLatin1Char('[') + row(QStringLiteral("profile")) + QLatin1Char(']'));
  } else if (is(choice.profileClass, "stair")) {
    value = quotedValue(choice.profile) + QStringLiteral(" \"stair\" \"\"");
  } else {
    const QString key =
        choice.chosen() ? MakeProfMatKey(choice.profileClass, choice.profile, row(QStringLiteral("profile"))) : QStringLiteral("***");
    value = quotedValue(QLatin1Char('[') + key + QLatin1Char(']'));
  }
  if (!is(choice.profileClass, "stair")) {
    value += QLatin1Char(' ') + quotedValue(material) + QLatin1Char(' ') + eskiz;
    // Weights and names in allm no longer match the model until it is read again.
    out.modelStale = true;
  }
  for (const QString& chunk : chunks) out.commands << QStringLiteral("setprop %1 \"profmat\" %2").arg(chunk, value);
  return out;
}

}  // namespace

QString editedProperty(const QString& field, const RowText& row) {
  const QString name = field.toUpper();
  if (is(name, "PROFILE") || is(name, "MATER") || is(name, "MATER_RN")) return QStringLiteral("PROFMAT");
  if (is(name, "USILM") || is(name, "USILN") || is(name, "USILQ")) return QStringLiteral("MNQ");
  if (is(name, "ROLE") || is(name, "TYP"))
    return row(QStringLiteral("mater")).isEmpty() && !is(row(QStringLiteral("be_pl")), "plate") ? QString()
                                                                                              : QStringLiteral("ROLE");
  if (is(name, "MNAME") || is(name, "GRKONSTR") || is(name, "LIST_NUMB"))
    return row(QStringLiteral("ismp")).trimmed() == QLatin1String("1") ? name : QString();
  if (is(name, "KMNAME") || is(name, "COVER")) return is(row(QStringLiteral("profclass")), "stair") ? QString() : name;
  return name;
}

QString profMatSeparator() { return QStringLiteral("#@") + QChar(0x00A7) + QStringLiteral("@#"); }

QString MakeProfMatKey(const QString& profileClass, const QString& catalogueProfile, const QString& rowProfile) {
  if (is(profileClass, "_3626") || is(profileClass, "_8568"))
    return profileClass + profMatSeparator() + catalogueProfile;
  if (profileClass.startsWith(QLatin1Char('_'))) return profileClass + profMatSeparator() + rowProfile;
  if (profileClass.startsWith(QLatin1String("I26")))
    return QStringLiteral("I26020-83") + profMatSeparator() + catalogueProfile;
  return profileClass + profMatSeparator() + catalogueProfile;
}

SetPropCommands setPropCommands(const QString& property, const RowText& row, const QStringList& chunks,
                                const CatalogueChoice& choice, const MaterialList& materials) {
  if (is(property, "PROFMAT")) return profMatCommands(row, chunks, choice, materials);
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
