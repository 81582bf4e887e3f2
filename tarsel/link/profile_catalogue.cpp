// Lookups in the host profile catalogue with per-table caches.
#include "tarsel/link/profile_catalogue.h"

namespace tarsel {

struct ProfileCatalogue::Section {
  double g = 0;
  bool hasG = false;
  double parameter1 = 0;
  QString russian, standard;
};

struct ProfileCatalogue::Table {
  bool weightColumn = false;  // "G (weight per meter)" or "G"
  QHash<QString, Section> exact;
  QHash<QString, QString> folded;  // folded name → exact name (first one)
};

struct ProfileCatalogue::ClassRow {
  QString typeNameText, tableName, subTypeName;
};

ProfileCatalogue::ProfileCatalogue(platform::db::Connection& profiles) : db_(profiles) {
  platform::db::Recordset rs(db_, "SELECT TypeNameText, TableName, SubTypeName FROM ProfileMasterTable");
  for (; !rs.eof(); rs.moveNext()) classes_.push_back({rs.text("TypeNameText"), rs.text("TableName"), rs.text("SubTypeName")});
}

ProfileCatalogue::~ProfileCatalogue() = default;

const ProfileCatalogue::ClassRow* ProfileCatalogue::findClass(const QString& cls, bool ignoreCase) {
  for (const auto& c : classes_)
    if (ignoreCase ? platform::db::foldCase(c.typeNameText) == platform::db::foldCase(cls) : c.typeNameText == cls) return &c;
  return nullptr;
}

ProfileCatalogue::Table* ProfileCatalogue::table(const ClassRow& c) {
  if (auto it = tables_.constFind(c.tableName); it != tables_.cend()) return it->get();
  std::shared_ptr<Table> t;
  const QString name = c.tableName.isEmpty() ? QString() : db_.findTable(c.tableName);
  if (!name.isEmpty()) {
    t = std::make_shared<Table>();
    const QStringList columns = db_.columnNames(name);
    auto has = [&](const char* col) { return columns.contains(QLatin1String(col), Qt::CaseInsensitive); };
    const QString g = has("G (weight per meter)") ? "G (weight per meter)" : has("G") ? "G" : QString();
    t->weightColumn = !g.isEmpty();
    QStringList select{"SectionName"};
    for (const char* col : {"Russian", "StandardName", "Parameter1"})
      select << (has(col) ? platform::db::quoteIdentifier(col) : QString("NULL"));
    select << (g.isEmpty() ? QString("NULL") : platform::db::quoteIdentifier(g));
    platform::db::Recordset rs(db_, "SELECT " + select.join(", ") + " FROM " + platform::db::quoteIdentifier(name));
    for (; !rs.eof(); rs.moveNext()) {
      Section s;
      s.russian = rs.value(1).toString();
      s.standard = rs.value(2).toString();
      s.parameter1 = rs.value(3).toDouble();
      s.hasG = !rs.value(4).isNull();
      s.g = rs.value(4).toDouble();
      const QString section = rs.value(0).toString();
      if (!t->exact.contains(section)) t->exact.insert(section, s);
      const QString folded = platform::db::foldCase(section);
      if (!t->folded.contains(folded)) t->folded.insert(folded, section);
    }
  }
  tables_.insert(c.tableName, t);
  return t.get();
}

double ProfileCatalogue::PartWeight(const QString& cls, const QString& profile, const QString&, double lengthMm) {
  const ClassRow* c = findClass(cls, false);
  if (!c) return 0;
  Table* t = table(*c);
  if (!t) return 0;
  const auto s = t->exact.constFind(profile);
  if (s == t->exact.cend()) return 0;
  if (t->weightColumn) return s->g * lengthMm / 1000;
  if (cls == "Round nach DIN") return lengthMm * (3.14159 * s->parameter1 * s->parameter1 / 4) * 0.00000785;
  return 0;
}

QString ProfileCatalogue::ProfileNameOfPart(const QString& cls, const QString& profile) {
  const ClassRow* c = findClass(cls, true);
  if (!c) return {};
  Table* t = table(*c);
  if (!t) return {};
  const QString exact = t->folded.value(platform::db::foldCase(profile));
  if (exact.isNull()) return {};
  const Section& s = t->exact[exact];
  return s.russian.isEmpty() ? s.standard : s.russian;
}

QString ProfileCatalogue::SketchKindOfClass(const QString& cls) {
  if (cls.isEmpty()) return {};
  if (cls.startsWith('_')) return "Flat";
  if (cls == QString("I26020") + QChar(0x0411)) return "Dvutavr";  // Latin I, Cyrillic Б
  const ClassRow* c = findClass(cls, true);
  if (!c) return {};
  if (cls.contains("L8509-93")) return "RPugolok1";
  const QString sub = c->subTypeName;
  if (sub == "W") return "NRPugolok1";
  if (sub == "I") return "Dvutavr";
  if (sub == "T") return "Tavr";
  if (sub == "O") return "Pipe";
  if (c->tableName.contains("GUS_S")) return "Square";
  if (sub == "H") return "Rect";
  if (cls.contains("ProfNast24045")) return "Zzz";
  if (sub == "U" || sub == "C") return "Shveller";
  return {};
}

}  // namespace tarsel
