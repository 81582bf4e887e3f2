// Drawing model and DXF files: round trip, Cyrillic texts, extended data, bounding boxes, and
// files that ezdxf loads and audits without errors.
#include "platform/cad/dxf.h"
#include "tests/platform/cad/audit.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <numbers>

using namespace platform::cad;

namespace {

std::unique_ptr<Drawing> sampleDrawing() {
  auto d = std::make_unique<Drawing>();
  d->paper = {297, 210};
  d->textStyles.push_back({"VOREKTS_txt_shx", "txt.shx", 3.5});
  d->blocks.push_back({"ARROW", {}});
  Entity arrow;
  arrow.kind = EntityKind::Line;
  arrow.points = {{0, 0, 0}, {10, 0, 0}};
  d->blocks.back().entities.push_back(arrow);
  Entity head;  // a polyline inside a block: its VERTEX and SEQEND belong to the block too
  head.kind = EntityKind::Polyline;
  head.points = {{10, -1, 0}, {12, 0, 0}, {10, 1, 0}};
  head.closed = true;
  d->blocks.back().entities.push_back(head);

  Entity text;
  text.kind = EntityKind::Text;
  text.points = {{10, 20, 0}};
  text.text = "Ведомость элементов §";
  text.height = 5;
  text.style = "VOREKTS_txt_shx";
  text.paperSpace = true;
  text.layer = "ZS_VEL";
  d->add(text);

  Entity beam;
  beam.kind = EntityKind::Line;
  beam.points = {{0, 0, 0}, {6000, 0, 3000}};
  beam.layer = "Балки";
  beam.setXDataValue(kHostXDataApp, "kind", "beam");
  beam.setXDataValue(kHostXDataApp, "profile", "I 20Б1");
  beam.setXDataValue(kHostXDataApp, "note", "line 1\r\nline ^2 ^J Δ→ \\U+0041");
  d->add(beam);

  Entity pline;
  pline.kind = EntityKind::Polyline;
  pline.points = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}};
  pline.width = 0.3;
  pline.closed = true;
  pline.paperSpace = true;
  d->add(pline);

  Entity circle;
  circle.kind = EntityKind::Circle;
  circle.points = {{5, 5, 0}};
  circle.radius = 2;
  d->add(circle);

  Entity insert;
  insert.kind = EntityKind::Insert;
  insert.block = "ARROW";
  insert.points = {{50, 50, 0}};
  insert.rotation = std::numbers::pi / 2;
  insert.paperSpace = true;
  d->add(insert);
  return d;
}

}  // namespace

TEST(Dxf, RoundTripKeepsEntitiesHandlesAndExtendedData) {
  auto d = sampleDrawing();
  const auto back = readDxf(writeDxf(*d));
  ASSERT_EQ(back->entities().size(), d->entities().size());
  for (size_t i = 0; i < d->entities().size(); ++i) {
    const Entity& a = *d->entities()[i];
    const Entity& b = *back->entities()[i];
    EXPECT_EQ(a.handle, b.handle);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.paperSpace, b.paperSpace);
    EXPECT_EQ(a.points.size(), b.points.size());
    EXPECT_EQ(a.text, b.text);
    EXPECT_DOUBLE_EQ(a.width, b.width);
    EXPECT_NEAR(a.rotation, b.rotation, 1e-9);
  }
  const Entity* beam = back->find(d->entities()[1]->handle);
  ASSERT_TRUE(beam);
  EXPECT_EQ(beam->xdataValue(kHostXDataApp, "profile"), "I 20Б1");
  EXPECT_EQ(beam->xdataValue(kHostXDataApp, "note"), "line 1\r\nline ^2 ^J Δ→ \\U+0041");
  EXPECT_EQ(back->paper.width, 297);
  EXPECT_EQ(back->paper.canonicalMediaName(), "ISO_A4_(297.00_x_210.00_MM)");
  ASSERT_TRUE(findByName(back->textStyles, "vorekts_txt_shx"));
  EXPECT_EQ(findByName(back->textStyles, "VOREKTS_txt_shx")->fontFile, "txt.shx");
  ASSERT_TRUE(findByName(back->blocks, "ARROW"));
  // New handles never repeat the ones read.
  Entity extra;
  EXPECT_NE(back->add(extra).handle, d->entities().back()->handle);
}

TEST(Dxf, FileIsCp1251AndPassesEzdxfAudit) {
  testing_support::TempDir dir;
  const QString path = QString::fromStdString((dir / "sample.dxf").string());
  writeDxfFile(*sampleDrawing(), path);
  const QString out = cad_testing::ezdxfAudit(path);
  EXPECT_TRUE(out.contains("codepage ANSI_1251")) << out.toStdString();
  EXPECT_TRUE(out.contains("Ведомость элементов §")) << out.toStdString();
  // Line breaks and characters outside Windows-1251 in the form other readers decode.
  EXPECT_TRUE(out.contains("kind=beam|profile=I 20Б1|note=line 1<CR><LF>line ^2 ^J Δ→ \\U+0041")) << out.toStdString();
  EXPECT_TRUE(out.contains("Балки")) << out.toStdString();
}

TEST(Dxf, RefusesWhatIsNotDxf) {
  EXPECT_THROW(readDxf("hello"), DxfError);
  EXPECT_THROW(readDxf("0\nSECTION\nxx\nHEADER\n"), DxfError);
}

// A file that is no DXF drawing: the message names the file and what is wrong with it.
TEST(Dxf, FilesThatAreNotDxfAreNamedWithTheirFault) {
  testing_support::TempDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    const char* fault;
  } cases[] = {
      {"notes.dxf", "Meeting notes\nline two\n", "not a DXF drawing (bad group code at line 1)"},
      {"numbers.dxf", "1\n2\n3\n4\n", "not a DXF drawing"},
      {"empty.dxf", "", "not a DXF drawing (the file is empty)"},
      {"plan.dwg", "AC1018\0\0\0binary", "a DWG drawing; only DXF drawings can be opened"},
      {"binary.dxf", "AutoCAD Binary DXF\r\n\x1a\0", "a binary DXF file"},
      {"missing.dxf", QByteArray(), "cannot be opened"},
  };
  for (const auto& c : cases) {
    const QString path = QString::fromStdString((dir / c.name).string());
    if (std::string(c.name) != "missing.dxf") {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    try {
      readDxfFile(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const DxfError& e) {
      const QString message = QString::fromUtf8(e.what());
      EXPECT_TRUE(message.startsWith(path + ": ")) << message.toStdString();
      EXPECT_TRUE(message.contains(QString::fromUtf8(c.fault))) << message.toStdString();
    }
  }
}

// A named pipe named as a drawing would hold the reader in open() until something writes into it.
TEST(Dxf, ADrawingThatIsANamedPipeIsRefusedAtOnce) {
  testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "frame.dxf");
  for (const auto& file : {pipe.path(), pipe.link()}) {
    std::string message;
    EXPECT_TRUE(pipe.returnsAtOnce([&] {
      try {
        readDxfFile(QString::fromStdString(file.string()));
      } catch (const DxfError& e) {
        message = e.what();
      }
    }));
    EXPECT_EQ(message, file.string() + ": cannot be opened: it is a named pipe, not a regular file");
  }
}

TEST(Drawing, BoundingBoxesFollowTheTextWidthModel) {
  Drawing d;
  Entity t;
  t.kind = EntityKind::Text;
  t.points = {{10, 20, 0}};
  t.text = "ABCD";
  t.height = 2.5;
  Box b = d.boundingBox(t);
  EXPECT_DOUBLE_EQ(b.min.x, 10);
  EXPECT_DOUBLE_EQ(b.width(), 4 * kCharWidthFactor * 2.5);
  EXPECT_DOUBLE_EQ(b.height(), 2.5);
  t.rotation = std::numbers::pi / 2;  // rotated texts stand on their insertion point
  b = d.boundingBox(t);
  EXPECT_NEAR(b.width(), 2.5, 1e-9);
  EXPECT_NEAR(b.height(), 4 * kCharWidthFactor * 2.5, 1e-9);

  Entity wide;
  wide.kind = EntityKind::Polyline;
  wide.points = {{0, 0, 0}, {10, 0, 0}};
  wide.width = 1;
  b = d.boundingBox(wide);
  EXPECT_DOUBLE_EQ(b.height(), 1);
  EXPECT_DOUBLE_EQ(b.width(), 11);
}

TEST(Drawing, EraseDropsHandlesFromSetsAndGroups) {
  auto d = sampleDrawing();
  const QString h = d->entities()[0]->handle;
  d->addGroup("IVLK_MOVE").handles << h;
  d->addSelectionSet("IVLK_MARK").handles << h;
  d->pickfirst << h;
  d->erase({h.toLower()});
  EXPECT_EQ(d->find(h), nullptr);
  EXPECT_TRUE(findByName(d->groups, "ivlk_move")->handles.isEmpty());
  EXPECT_TRUE(d->selectionSets[0].handles.isEmpty());
  EXPECT_TRUE(d->pickfirst.isEmpty());
}
