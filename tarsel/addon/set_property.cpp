// Parsing and applying setprop.
#include "tarsel/addon/set_property.h"

#include "cadhost/steel_object.h"
#include "platform/db/db.h"

#include <QFileInfo>

namespace tarsel::addon {
namespace {

using cadhost::CommandError;
using cadhost::Input;

const QString kProfMatSeparator = QString("#@") + QChar(0x00A7) + "@#";

QString valueOf(const Input& in) {
  if (in.kind == Input::Kind::Expression) throw CommandError("Expected a text value, got " + in.text);
  return in.text;
}

QString nextValue(cadhost::CommandRun& run) {
  const auto in = run.next();
  return in ? valueOf(*in) : QString();  // a missing trailing value is an empty one
}

// Applies the profile part of a profmat value to one object.
void applyProfile(platform::cad::Entity& e, const QString& profile, const SectionLookup& lookup) {
  if (!profile.startsWith('[') || !profile.endsWith(']')) throw CommandError("Bad profile value " + profile);
  const QString inner = profile.mid(1, profile.size() - 2);
  if (inner == "***") return;
  const qsizetype sep = inner.indexOf(kProfMatSeparator);
  const auto set = [&](const char* key, const QString& v) { cadhost::setSteelProperty(e, key, v); };
  if (sep < 0) {  // a special part's own name
    set("profile", inner);
    return;
  }
  const QString cls = inner.left(sep), name = inner.mid(sep + kProfMatSeparator.size());
  if (!cls.startsWith('_') && lookup) {
    const HostSection host = lookup(cls, name);
    set("profclass", host.profileClass);
    set("profile", host.section);
    return;
  }
  set("profclass", cls);
  if (cls.startsWith('_')) {  // plates: "_<width>x<thickness>"
    const QStringList wt = QString(name).remove(0, name.startsWith('_') ? 1 : 0).split('x');
    if (wt.size() == 2) {
      set("width", wt[0]);
      set("thick", wt[1]);
    }
    return;
  }
  set("profile", name);
}

}  // namespace

void runSetProperty(cadhost::CommandRun& run, const SectionLookup& lookup) {
  const QStringList handles = run.text("object handles").split(':', Qt::SkipEmptyParts);
  const QString property = run.text("property name").toLower();
  static const QStringList kTexts = {"annot", "note", "role", "markakm", "list_numb", "cover", "eskiz", "grkonstr"};
  QList<QPair<QString, QString>> values;  // (key, value) written to every object
  QString profile;
  if (kTexts.contains(property)) {
    values.append({property, nextValue(run)});
  } else if (property == "mnq") {
    const auto in = run.next();
    if (!in || in->kind != Input::Kind::Expression) throw CommandError("mnq needs a list of three texts");
    cadhost::lisp::Value list;
    try {
      list = cadhost::lisp::Interpreter::read(in->text);
    } catch (const cadhost::lisp::Error& e) {
      throw CommandError(QString::fromUtf8(e.what()));
    }
    const auto* items = list.list();
    if (!items || items->size() != 3) throw CommandError("mnq needs a list of three texts");
    const char* keys[] = {"usilm", "usiln", "usilq"};
    for (int i = 0; i < 3; ++i) {
      const auto& item = (*items)[i];
      values.append({keys[i], item.string() ? *item.string() : item.number() ? QString::number(*item.number()) : QString()});
    }
  } else if (property == "profmat") {
    profile = nextValue(run);
    const QString material = nextValue(run);
    const QString eskiz = nextValue(run);
    if (material == "stair") {  // "<name>" "stair" ""
      values.append({"profile", profile});
      profile.clear();
    } else {
      values.append({"mater", material});
      values.append({"eskiz", eskiz});
    }
  } else {
    throw CommandError("Unknown property \"" + property + "\"");
  }

  int changed = 0;
  for (const auto& h : handles) {
    platform::cad::Entity* e = run.drawing().find(h);
    if (!e || !cadhost::isSteel(*e)) {
      run.echo("Not a host object: " + h);
      continue;
    }
    if (!profile.isEmpty()) applyProfile(*e, profile, lookup);
    for (const auto& [key, value] : values) cadhost::setSteelProperty(*e, key, value);
    ++changed;
  }
  run.drawing().modified = changed > 0 || run.drawing().modified;
  run.echo(QString("%1 object(s) changed").arg(changed));
}

SectionLookup profileCatalogueLookup(const QString& profileDatabase) {
  return [profileDatabase](const QString& cls, const QString& profile) -> HostSection {
    const HostSection asGiven{cls, profile};
    if (profileDatabase.isEmpty() || !QFileInfo::exists(profileDatabase)) return asGiven;
    try {
      platform::db::Connection db(profileDatabase);
      // The standard's combined key looks in each of its classes.
      const bool combined = cls == "I26020-83";
      platform::db::Recordset classes(db, combined ? "SELECT TypeNameText, TableName FROM ProfileMasterTable WHERE TypeNameText LIKE 'I26020%'"
                                                   : "SELECT TypeNameText, TableName FROM ProfileMasterTable WHERE TypeNameText = ?",
                                      combined ? QVariantList{} : QVariantList{cls});
      for (classes.moveFirst(); !classes.eof(); classes.moveNext()) {
        const QString table = db.findTable(classes.text("TableName"));
        if (table.isEmpty()) continue;
        const QString quoted = platform::db::quoteIdentifier(table);
        const QVariant section = db.scalar("SELECT SectionName FROM " + quoted + " WHERE Russian = ? OR SectionName = ? OR StandardName = ?",
                                           {profile, profile, profile});
        if (section.isValid()) return {classes.text("TypeNameText"), section.toString()};
      }
      return asGiven;
    } catch (const platform::db::DbError&) {
      return asGiven;
    }
  };
}

}  // namespace tarsel::addon
