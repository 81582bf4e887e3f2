// Building the add-on test fixture.
#include "tests/tarsel/addon/addon_fixture.h"

#include "platform/db/db.h"
#include "samples/builder/databases.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QDir>

namespace addon_testing {

using cadhost::SteelObject;
using platform::cad::Entity;
using platform::cad::EntityKind;

void buildSampleDatabase(const QString& sampleFolder, const QString& file) {
  const auto folder = testing_support::sourceDir() / "samples/databases/Tavrina/Data" / sampleFolder.toStdString();
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".sql") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  samples::buildDatabase(file.toStdString(), scripts);
}

QStringList rows(const QString& file, const QString& sql) {
  platform::db::Connection db(file);
  platform::db::Recordset rs(db, sql);
  QStringList out;
  for (; !rs.eof(); rs.moveNext()) {
    QStringList values;
    for (int i = 0; i < rs.fieldCount(); ++i) values << rs.value(i).toString();
    out << values.join('|');
  }
  return out;
}

QString AddonFixture::add(SteelObject s, EntityKind kind) {
  Entity e;
  e.kind = kind;
  e.points = {{0, 0, 0}, {1000, 0, 0}};
  if (kind == EntityKind::Text) {
    e.points = {{10, 10, 0}};
    e.text = s.label;
    e.height = 2.5;
    e.paperSpace = true;
  }
  Entity& added = doc->drawing->add(std::move(e));
  if (s.mhandle == "self") s.mhandle = added.handle;
  cadhost::writeSteel(s, added);
  return added.handle;
}

namespace {

SteelObject part(const QString& kind, const QString& role, const QString& cls, const QString& profile, const QString& spn,
                 const QString& mhandle) {
  SteelObject s;
  s.kind = kind;
  s.role = role;
  s.profclass = cls;
  s.profile = profile;
  s.spn = spn;
  s.mhandle = mhandle;
  s.mater = "С245";
  return s;
}

SteelObject plate(const QString& spn, double w, double l, double t, const QString& mhandle, int refx) {
  SteelObject s = part("plate", "Stiffener", "PL19903-74", QString("PL%1").arg(t), spn, mhandle);
  s.width = w;
  s.length = l;
  s.thick = t;
  s.area = w * l;
  s.refx = refx;
  return s;
}

}  // namespace

AddonFixture::AddonFixture(bool withCatalogue) {
  const QString root = QString::fromStdString(dir.path().string());
  QDir().mkpath(root + "/bin");
  paths.target = 10;
  paths.ownDatabase = root + "/vorek.mdb";
  paths.exeFolder = root + "/bin/";
  paths.supportFolder = root + "/";
  buildSampleDatabase("vorek.mdb", paths.ownDatabase);
  if (withCatalogue) {
    paths.profileDatabase = root + "/MirelProfiles2010.mdb";
    buildSampleDatabase("MirelProfiles2010.mdb", paths.profileDatabase);
  }
  tarsel::addon::install(line, paths);
  line.echo = [this](const QString& s) { history << s; };
  session.runCommand = [this](platform::cad::OpenDocument& d, const QString& text) { line.run(d, text); };
  session.quiescent = [this] { return line.quiescent(); };
  doc = &session.open(std::make_unique<platform::cad::Drawing>());

  for (int i = 0; i < 2; ++i) {
    SteelObject c = part("beam", "Column", "I26020К", "I25K1", "1", "self");
    c.prefix = "К";
    c.mpn = "1";
    c.length = 3000;
    c.annot = "К1";
    const QString h = add(c);
    columns << h;
    for (SteelObject p : {plate("2", 400, 350, 20, h, 0), plate("3", 200, 100, 10, h, -100), plate("3", 200, 100, 10, h, 100)}) {
      p.prefix = "К";
      p.mpn = "1";
      add(p, EntityKind::Polyline);
    }
    for (int w = 0; w < 2; ++w) {
      SteelObject weld;
      weld.kind = "weld";
      weld.wkat = w == 0 ? "8" : "6";
      weld.wlen = 400;
      weld.mhandle = h;
      add(weld);
    }
  }
  SteelObject b = part("beam", "Beam", "I26020Б", "I26B1", "1", "self");
  b.prefix = "Б";
  b.mpn = "1";
  b.length = 6000;
  b.annot = "Б1";
  beam = add(b);

  SteelObject bolts;
  bolts.kind = "bolt";
  bolts.gost = "7798-70";
  bolts.komplekt = "1";
  bolts.prochn = "5.8";
  bolts.diam = 16;
  bolts.boltLength = 60;
  bolts.paket = 40;
  bolts.bbxx = 2;
  bolts.bbyy = 3;
  bolts.boltKind = "0";
  bolts.note = "болт";
  bolt = add(bolts, EntityKind::Circle);

  for (const char* text : {"К1", "к1", "Б1", "12"}) {
    SteelObject label;
    label.kind = "label";
    label.label = QString::fromUtf8(text);
    add(label, EntityKind::Text);
  }
}

}  // namespace addon_testing
