// The CAD automation members through the typed objects, served in process by the session model.
#include "cadhost/host_application.h"
#include "platform/cad/dxf.h"
#include "platform/cad/facades.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::cad;

TEST(AutomationObjects, DocumentsGetAutoCadNamesAndAnswerTheirMembers) {
  cadhost::HostApplication host;
  for (const char* path : {"/a/plan.dxf", "/b/plan.dxf", "/b/other.dxf"}) {
    auto d = std::make_unique<Drawing>();
    d->path = path;
    host.session().open(std::move(d));
  }
  const auto app = api::Application::inProcess(host.session());
  const auto docs = app.documents();
  ASSERT_EQ(docs.count(), 3);
  EXPECT_EQ(docs.item(0).name(), "plan.dxf");
  EXPECT_EQ(docs.item(1).name(), "plan.dxf:2");
  EXPECT_EQ(app.activeDocument().name(), "other.dxf");
  app.setActiveDocument(docs.item("plan.dxf:2"));
  EXPECT_EQ(app.activeDocument().hwnd(), docs.item(1).hwnd());
  EXPECT_THROW(docs.item("missing.dxf"), platform::automation::Error);
  EXPECT_TRUE(app.isQuiescent());
}

TEST(AutomationObjects, PaperSpaceTablesLayersGroupsAndSelectionSets) {
  cadhost::HostApplication host;
  host.session().open(std::make_unique<Drawing>());
  const auto app = api::Application::inProcess(host.session());
  const auto doc = app.activeDocument();
  doc.setActiveSpace(0);
  EXPECT_EQ(doc.canonicalMediaName(), "ISO_A3_(420.00_x_297.00_MM)");
  const auto style = doc.textStyles().add("VOREKTS_txt_shx");
  style.setHeight(2.5);
  doc.setActiveTextStyle(style);
  const auto layer = doc.layers().add("ZS_TSM");
  doc.setActiveLayer(layer);
  const auto text = doc.paperSpace().addText("ВЕДОМОСТЬ", {10, 20, 0}, 5);
  EXPECT_EQ(text.layer(), "ZS_TSM");
  const Box box = text.boundingBox();
  EXPECT_DOUBLE_EQ(box.width(), 9 * kCharWidthFactor * 5);
  const auto pline = doc.paperSpace().addLightWeightPolyline({{0, 0, 0}, {100, 0, 0}});
  pline.setConstantWidth(0.3);
  const auto group = doc.groups().add("IVLK_MOVE");
  group.appendItems({text, pline});
  text.move({0, 0, 0}, {5, 5, 0});
  EXPECT_DOUBLE_EQ(text.boundingBox().min.x, 15);

  // Erasing a layer's paper-space objects through a filtered selection set, as tables are redrawn.
  const auto set = doc.selectionSets().add("ivlk_tmp");
  set.selectAll({67, 8}, {1, "ZS_TSM"});
  EXPECT_EQ(set.count(), 2);
  set.erase();
  set.remove();
  EXPECT_TRUE(doc.selectionSets().find("ivlk_tmp").isNull());
  EXPECT_THROW(text.handle(), platform::automation::Error);
  EXPECT_THROW(doc.handleToObject("FFFF"), platform::automation::Error);
}

TEST(AutomationObjects, BlocksFromDrawingFilesAndFontFilesAutoCadCanFind) {
  testing_support::TempDir dir;
  Drawing arrow;
  Entity line;
  line.kind = EntityKind::Line;
  line.points = {{0, 0, 0}, {10, 5, 0}};
  arrow.add(line);
  const QString file = QString::fromStdString((dir / "Arrow.dwg").string());  // DXF content, host name
  writeDxfFile(arrow, file);

  cadhost::HostApplication host;
  host.session().open(std::make_unique<Drawing>());
  const auto doc = api::Application::inProcess(host.session()).activeDocument();
  const auto insert = doc.paperSpace().insertBlock({100, 100, 0}, QString(file).replace('/', '\\'));
  const Box box = insert.boundingBox();
  EXPECT_DOUBLE_EQ(box.min.x, 100);
  EXPECT_DOUBLE_EQ(box.max.y, 105);

  const auto style = doc.textStyles().add("VOREKTS_WELD");
  EXPECT_THROW(style.setFontFile(QString::fromStdString((dir / "nosuch.ttf").string())), platform::automation::Error);
  style.setFontFile(QString::fromStdString((dir / "ARROW.DWG").string()));  // found ignoring case
  style.setFontFile("txt.shx");
  EXPECT_EQ(style.fontFile(), "txt.shx");
}

// The window titles name the release the stand-in plays.
TEST(HostApplicationRelease, NamesTheProductOfTheRelease) {
  const struct {
    const char* release;
    const char* product;
  } cases[] = {{"16", "AutoCAD 2004"}, {"16.1", "AutoCAD 2005"}, {"16.2", "AutoCAD 2006"}, {"17", "AutoCAD (R17)"}};
  for (const auto& c : cases) EXPECT_EQ(cadhost::HostApplication::productName(c.release), c.product) << c.release;
}
