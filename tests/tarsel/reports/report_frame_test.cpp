// The report frame and the working drawing: a drawing AutoCAD renamed is followed by its window
// handle, a closed one or one that cannot be addressed stops the report with a message, and
// nothing changes which drawing is active then.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/report_frame.h"
#include "tests/tarsel/reports/cad_fixture.h"

namespace {

using namespace tarsel::reports;
using reports_testing::CadFixture;

platform::cad::OpenDocument& openNamed(CadFixture& f, const QString& file) {
  auto drawing = std::make_unique<platform::cad::Drawing>();
  drawing->path = "/projects/" + file;
  return f.session.open(std::move(drawing));
}

struct FrameFixture {
  FrameFixture() : ui(platform::ui::ScriptedUi::install()), own(platform::db::Connection::create(f.dir / "own.mdb")) {
    model = f.session.active();
    sheet = &openNamed(f, "sheet.dxf");
    f.session.activate(model->id);
    context.acad = f.app;
    context.modelDrawingName = model->name;
    context.workDrawingName = sheet->name;
    context.workDrawingHandle = sheet->hwnd;
    context.own = [this] { return &own; };
    context.workDrawingMoved = [this](const QString& from, const QString& to, qint64) { renamed << from + ">" + to; };
  }
  // Runs the frame's opening; true when the report may draw.
  bool opens() {
    bool opened = false;
    platform::ui::guarded([&] {
      ReportFrame frame(context, FrameSteps{});
      opened = true;
    });
    return opened;
  }

  CadFixture f;
  platform::ui::ScriptedUi& ui;
  platform::db::Connection own;
  platform::cad::OpenDocument* model = nullptr;
  platform::cad::OpenDocument* sheet = nullptr;
  ReportContext context;
  QStringList renamed;
};

TEST(ReportFrameWorkingDrawing, FollowsARenameAndStopsWhenTheDrawingIsClosed) {
  FrameFixture x;
  ASSERT_TRUE(x.opens());
  EXPECT_EQ(x.f.session.active(), x.sheet);
  x.ui.clear();

  // Saved under another name in AutoCAD: the report follows it, the window's lists are told.
  x.f.session.activate(x.model->id);
  x.sheet->name = "sheet-2.dxf";
  ASSERT_TRUE(x.opens());
  EXPECT_EQ(x.context.workDrawingName, "sheet-2.dxf");
  EXPECT_EQ(x.renamed, QStringList{"sheet.dxf>sheet-2.dxf"});
  EXPECT_EQ(x.f.session.active(), x.sheet);
  EXPECT_TRUE(x.ui.shown().empty());

  // Closed: the report stops with a message; the model stays the active drawing.
  x.f.session.activate(x.model->id);
  x.f.session.close(x.sheet->id);
  EXPECT_FALSE(x.opens());
  ASSERT_EQ(x.ui.shown().size(), 1u);
  EXPECT_TRUE(x.ui.shown()[0].text.startsWith("Рабочий чертеж sheet-2.dxf не открыт в AutoCAD")) << x.ui.shown()[0].text.toStdString();
  EXPECT_EQ(x.f.session.active(), x.model);
}

TEST(ReportFrameWorkingDrawing, ADrawingOpenedAgainIsFollowedThroughItsNextRename) {
  FrameFixture x;
  x.f.session.close(x.sheet->id);
  x.sheet = &openNamed(x.f, "sheet.dxf");  // a new window handle
  x.f.session.activate(x.model->id);
  ASSERT_TRUE(x.opens());
  EXPECT_EQ(x.context.workDrawingHandle, x.sheet->hwnd);
  x.sheet->name = "sheet-2.dxf";
  ASSERT_TRUE(x.opens());
  EXPECT_EQ(x.context.workDrawingName, "sheet-2.dxf");
  EXPECT_TRUE(x.ui.shown().empty());
}

TEST(ReportFrameWorkingDrawing, ASecondDrawingOfTheSameFileNameStopsTheReport) {
  FrameFixture x;
  openNamed(x.f, "plan.dwg");
  x.context.workDrawingName = openNamed(x.f, "plan.dwg").name;  // "plan.dwg:2"
  x.context.workDrawingHandle = 0;
  x.f.session.activate(x.model->id);
  EXPECT_FALSE(x.opens());
  ASSERT_EQ(x.ui.shown().size(), 1u);
  EXPECT_EQ(x.ui.shown()[0].text, "Повтор названий открытых чертежей: plan.dwg");
  EXPECT_EQ(x.f.session.active(), x.model);
}

}  // namespace
