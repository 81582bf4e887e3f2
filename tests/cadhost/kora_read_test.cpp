// The host product's "kora11": the rods of the exchange file become beams of the drawing's model
// space; a missing or malformed file is an error that adds nothing.
#include "cadhost/builtin_commands.h"
#include "cadhost/kora_read.h"
#include "cadhost/steel_object.h"
#include "common/cp1251.h"
#include "platform/cad/session.h"
#include "platform/registry/registry.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

using namespace cadhost;
using platform::registry::Hive;
using platform::registry::Value;

namespace {

// A host installation of release 2010 as far as "kora11" sees it: the registry's DataPath and
// the support folder.
struct KoraReadFixture {
  testing_support::TempDir dir;
  testing_support::ScopedEnv registryEnv{platform::registry::Registry::kRootVariable, (dir / "registry").string()};
  std::filesystem::path exchangeFile = dir / "host/Tavrina/Support/~kora11.txt";
  platform::cad::Session session;
  CommandLine line;
  OpenDocument* doc;
  QStringList history;

  KoraReadFixture() {
    std::filesystem::create_directories(exchangeFile.parent_path());
    platform::registry::Registry registry(dir / "registry");
    registry.setValue(Hive::LocalMachine, common::environmentKey(kHostTarget).toStdString(), "DataPath",
                      Value::string((dir / "host").string() + "\\"));
    installKoraRead(line);
    line.echo = [this](const QString& s) { history << s; };
    auto drawing = std::make_unique<Drawing>();
    platform::cad::Entity existing;
    existing.kind = platform::cad::EntityKind::Circle;
    existing.points = {{0, 0, 0}};
    existing.radius = 5;
    drawing->add(existing);
    drawing->modified = false;
    doc = &session.open(std::move(drawing));
  }
  void writeExchangeFile(const QStringList& lines) {
    QFile f(QString::fromStdString(exchangeFile.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const auto& l : lines) f.write(common::cp1251::encode(l) + "\r\n");
  }
  std::vector<const platform::cad::Entity*> beams() const {
    std::vector<const platform::cad::Entity*> found;
    for (const auto& e : doc->drawing->entities())
      if (isSteel(*e) && readSteel(*e).kind == "beam") found.push_back(e.get());
    return found;
  }
};

constexpr const char* kPlacement0 =
    " 0.000000000000 0.000000000000 0.000000000000 0.000000000000 0.000000000000 4000.000000000000"
    " 0 90.000000 0 0.000000 0.000000 0.000000 0.000000";
constexpr const char* kPlacement1 =
    " 0.000000000000 0.000000000000 4000.000000000000 6000.500000000000 -20.000000000000 4000.000000000000"
    " -1 0.000000 1 150.000000 0.000000 150.000000 0.000000";

}  // namespace

TEST(KoraRead, AddsTheRodsWithTheirSectionsAndPlacesAndLeavesOutRodsWithoutNodes) {
  KoraReadFixture f;
  f.writeExchangeFile({QString("1 Двутавр 30К1 С255 2") + kPlacement0,  // a blank inside the first name
                       "2 Уголок 75x6 С245 5",                          // no node list
                       QString("3 I35B1 C245 2") + kPlacement1});
  f.line.run(*f.doc, "kora11 ");

  EXPECT_TRUE(f.history.last().startsWith("kora11: 2 rod(s) added from ")) << f.history.join('\n').toStdString();
  EXPECT_TRUE(f.history.last().endsWith("; 1 without nodes left out."));
  const auto beams = f.beams();
  ASSERT_EQ(beams.size(), 2u);
  const SteelObject column = readSteel(*beams[0]), beam = readSteel(*beams[1]);
  EXPECT_EQ(column.profile, "Двутавр 30К1");
  EXPECT_EQ(column.mater, "С255");
  EXPECT_EQ(column.rotation, 90);
  EXPECT_EQ(column.length, 4000);
  EXPECT_EQ(beam.profile, "I35B1");
  EXPECT_EQ(beam.mater, "C245");
  EXPECT_EQ(beam.rotation, 0);  // corner kind -1: no corner given
  EXPECT_NEAR(beam.axisLength, std::hypot(6000.5, 20.0), 1e-6);  // kept with 12 digits
  for (const auto* e : beams) {
    EXPECT_EQ(e->kind, platform::cad::EntityKind::Line);
    EXPECT_FALSE(e->paperSpace);
    EXPECT_EQ(e->layer, "KS_Members");
  }
  EXPECT_EQ(beams[1]->points[0].z, 4000);
  EXPECT_EQ(beams[1]->points[1].x, 6000.5);
  EXPECT_EQ(beams[1]->points[1].y, -20);
  EXPECT_TRUE(f.doc->drawing->modified);
}

TEST(KoraRead, AnUnreadableFileIsAnErrorAndAddsNothing) {
  struct Case {
    const char* name;
    QStringList lines;  // empty: no file
    const char* error;
  };
  const Case cases[] = {
      {"missing file", {}, "kora11: Cannot read"},
      {"malformed second line", {QString("1 I35B1 C245 2") + kPlacement1, "2 I35B1 C245"}, ", line 2: "},
  };
  for (const auto& c : cases) {
    KoraReadFixture f;
    if (!c.lines.isEmpty()) f.writeExchangeFile(c.lines);
    const size_t before = f.doc->drawing->entities().size();
    f.line.run(*f.doc, "kora11 ");
    EXPECT_TRUE(f.history.join('\n').contains(c.error)) << c.name << ": " << f.history.join('\n').toStdString();
    EXPECT_EQ(f.doc->drawing->entities().size(), before) << c.name;
    EXPECT_FALSE(f.doc->drawing->modified) << c.name;
  }
}

// A named pipe in the exchange file's place would hold the command until something writes into
// it: "kora11" answers at once with the file and why.
TEST(KoraRead, ANamedPipeIsRefusedAtOnce) {
  KoraReadFixture f;
  const testing_support::NamedPipe pipe(f.exchangeFile);
  EXPECT_TRUE(pipe.returnsAtOnce([&] { f.line.run(*f.doc, "kora11 "); }));
  EXPECT_TRUE(f.history.join('\n').contains(QString::fromStdString("kora11: Cannot read \"" + f.exchangeFile.string() +
                                                                    "\": it is a named pipe, not a regular file")))
      << f.history.join('\n').toStdString();
  EXPECT_TRUE(f.beams().empty());
}

TEST(KoraRead, WithoutTheHostsDataFolderTheCommandSaysWhichRegistryValueIsMissing) {
  KoraReadFixture f;
  platform::registry::Registry(f.dir / "registry")
      .deleteValue(Hive::LocalMachine, common::environmentKey(kHostTarget).toStdString(), "DataPath");
  f.line.run(*f.doc, "_kora11 ");
  EXPECT_TRUE(f.history.join('\n').contains("DataPath")) << f.history.join('\n').toStdString();
  EXPECT_TRUE(f.beams().empty());
}
