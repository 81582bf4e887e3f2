// The table-drawing engine against the in-process CAD model: sheet frames, fonts and text
// styles, the document layer, table items, coded texts, placement, and the clean-up after a
// failure.
#include <gtest/gtest.h>

#include "platform/excel/excel.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/model/messages.h"
#include "tarsel/reports/acad_draw.h"
#include "tarsel/reports/autocad_wait.h"
#include "tests/tarsel/reports/cad_fixture.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <cmath>

namespace {

using namespace tarsel::reports;
using reports_testing::CadFixture;
using reports_testing::Entity;
using reports_testing::EntityKind;

DrawEnvironment environmentOf(const CadFixture& f) {
  DrawEnvironment env;
  env.hostBinRoot = f.binRoot() + QStringLiteral("/");
  env.windowsFolder = f.windowsFolder();
  env.placementPoll = std::chrono::milliseconds(1);
  return env;
}

Tspecparams params(const QString& font = QStringLiteral("txt.shx")) {
  Tspecparams p;
  p.fontFile = font;
  p.headerHeight = 3;
  p.contentHeight = 2;
  p.thickLineWidth = 0.3;
  return p;
}

// A started engine over the fixture's drawing, columns 65 | 40 | 45 from the frame's right edge.
struct Started {
  explicit Started(CadFixture& f, const QString& code = QStringLiteral("TST")) : draw(environmentOf(f)) {
    draw.AttachDocument(f.app, QString());
    Tspecparams p = params();
    EXPECT_EQ(draw.Start(code, {65, 40, 45}, 2, p), 0);
  }
  MyAcadDraw draw;
};

const Entity* lastEntity(CadFixture& f) { return f.drawing().entities().back().get(); }

TEST(MyAcadDrawFrame, MediaNamesGiveTheSheetFrame) {
  const struct {
    const char* media;
    int top, right;
  } cases[] = {
      {"ISO_A4_(210.00_x_297.00_MM)", 292, 205}, {"A4 portrait", 292, 205},
      {"ISO_A3_(297.00_x_420.00_MM)", 292, 415}, {"Letter A3", 292, 415},
      {"ISO_A2_(420.00_x_594.00_MM)", 415, 589}, {"ISO_A1_(594.00_x_841.00_MM)", 589, 836},
      {"ISO_A0_(841.00_x_1189.00_MM)", 836, 1184}, {"A2 named only", 300, 600},
      {"USER_(500.00_x_500.00_MM)", 300, 600},
  };
  for (const auto& c : cases) {
    const SheetFrame frame = sheetFrameOfMedia(QString::fromLatin1(c.media));
    EXPECT_EQ(frame.top, c.top) << c.media;
    EXPECT_EQ(frame.right, c.right) << c.media;
  }
}

TEST(MyAcadDrawFrame, PaperOfTheLayoutSetsTheFrameAndTheColumnGrid) {
  const struct {
    double w, h;
    int top, right;
  } papers[] = {{210, 297, 292, 205}, {420, 297, 292, 415}, {594, 420, 415, 589}, {841, 594, 589, 836}, {1189, 841, 836, 1184}};
  for (const auto& p : papers) {
    CadFixture f(p.w, p.h);
    Started s(f);
    EXPECT_EQ(s.draw.frameTop(), p.top);
    EXPECT_EQ(s.draw.frameRight(), p.right);
    EXPECT_EQ(s.draw.tableLeft(), p.right - 150);
    EXPECT_DOUBLE_EQ(s.draw.columnLeft(1), p.right - 85);
    EXPECT_DOUBLE_EQ(s.draw.columnLeft(3), p.right);
    EXPECT_DOUBLE_EQ(s.draw.currentY(), p.top);
    EXPECT_TRUE(f.drawing().paperSpaceActive);
  }
}

TEST(MyAcadDrawStart, FontSearchAndTextStyle) {
  platform::ui::ScriptedUi::install();
  {  // a bare name found in the host's Shared\Support folder
    CadFixture f;
    Started s(f);
    EXPECT_EQ(s.draw.textStyleName(), QStringLiteral("VOREKTS_txt_shx"));
    EXPECT_EQ(f.drawing().activeTextStyle, QStringLiteral("VOREKTS_txt_shx"));
    const auto* style = platform::cad::findByName(f.drawing().textStyles, QStringLiteral("VOREKTS_txt_shx"));
    ASSERT_TRUE(style);
    EXPECT_DOUBLE_EQ(style->height, 2);
    EXPECT_TRUE(QFileInfo(style->fontFile).isFile());
  }
  {  // a missing font falls back to the files that are there, and the style takes the file found
    CadFixture f;
    MyAcadDraw draw(environmentOf(f));
    draw.AttachDocument(f.app, QString());
    Tspecparams p = params(QStringLiteral("gost.shx"));
    ASSERT_EQ(draw.Start(QStringLiteral("TST"), {10}, 0, p), 0);
    EXPECT_EQ(draw.textStyleName(), QStringLiteral("VOREKTS_txt_shx"));
  }
  {  // an existing style is reused unchanged
    CadFixture f;
    f.drawing().textStyles.push_back({QStringLiteral("VOREKTS_txt_shx"), QStringLiteral("mine.shx"), 5});
    Started s(f);
    const auto* style = platform::cad::findByName(f.drawing().textStyles, QStringLiteral("VOREKTS_txt_shx"));
    EXPECT_EQ(style->fontFile, QStringLiteral("mine.shx"));
    EXPECT_DOUBLE_EQ(style->height, 5);
  }
}

TEST(MyAcadDrawStart, NoFontAsksForSettingsAndStopsWhenStillNone) {
  auto& ui = platform::ui::ScriptedUi::install();
  CadFixture f;
  std::filesystem::remove(f.dir / "host" / "Shared" / "Support" / "txt.shx");
  reports_testing::touch(f.dir / "fonts" / "mine.ttf");
  const QString mine = QString::fromStdString((f.dir / "fonts" / "mine.ttf").string());
  for (const QString& answer : {QString(), QStringLiteral("missing.ttf"), mine}) {
    ui.clear();
    int dialogs = 0;
    DrawEnvironment env = environmentOf(f);
    env.runSettingsDialog = [&] {
      ++dialogs;
      return answer;
    };
    MyAcadDraw asking(env);
    asking.AttachDocument(f.app, QString());
    Tspecparams p = params(QStringLiteral("gone.shx"));
    const int result = asking.Start(QStringLiteral("TST"), {10}, 0, p);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(p.fontFile, answer);
    ASSERT_FALSE(ui.shown().empty());
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("Шрифт "))) << ui.shown()[0].text.toStdString();
    EXPECT_TRUE(ui.shown()[0].text.endsWith(QStringLiteral(" не найден. Задайте шрифт через конфигурацию")));
    if (answer == mine) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(asking.textStyleName(), QStringLiteral("VOREKTS_mine_ttf"));
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(ui.shown().back().text, QStringLiteral("Шрифт не найден"));
      EXPECT_FALSE(platform::cad::findByName(f.drawing().layers, QStringLiteral("ZS_TST")));
      EXPECT_TRUE(f.drawing().groups.empty());
    }
  }
}

TEST(MyAcadDrawLayer, RedrawingTheSameCodeReplacesTheEarlierTableAndRestoresStandard) {
  platform::ui::ScriptedUi::install();
  CadFixture f;
  f.drawing().requireLayer(QStringLiteral("Standard"));
  f.drawing().activeLayer = QStringLiteral("Mine");
  f.drawing().requireLayer(QStringLiteral("Mine"));
  // Another layout's paper-space entity on the layer and a model-space one: only paper space goes.
  Entity model;
  model.kind = EntityKind::Line;
  model.layer = QStringLiteral("ZS_TSM");
  model.points = {{0, 0, 0}, {1, 1, 0}};
  const QString modelHandle = f.drawing().add(model).handle;
  for (int run = 0; run < 2; ++run) {
    Started s(f, QStringLiteral("TSM"));
    EXPECT_EQ(f.drawing().activeLayer, QStringLiteral("ZS_TSM"));
    s.draw.TextAt(QStringLiteral("run %1").arg(run), 5);
    s.draw.Finish(2);
    EXPECT_EQ(f.drawing().activeLayer, QStringLiteral("Standard"));
    EXPECT_TRUE(f.drawing().groups.empty());
    EXPECT_TRUE(f.drawing().selectionSets.empty());
  }
  EXPECT_EQ(f.textsOn(QStringLiteral("ZS_TSM")), QStringList{QStringLiteral("run 1")});
  EXPECT_TRUE(f.drawing().find(modelHandle));
  // The user dragged the table by its top-right corner.
  EXPECT_EQ(f.commands.back(), QStringLiteral("_move _G IVLK_MOVE  415,292\r"));
  const Entity* text = f.onLayer(QStringLiteral("ZS_TSM")).back();
  EXPECT_DOUBLE_EQ(text->points[0].x, 265 + 10);
  EXPECT_DOUBLE_EQ(text->points[0].y, 292 - 5 - 20);
}

TEST(MyAcadDrawGeometry, PositionCodesAndRows) {
  platform::ui::ScriptedUi::install();
  CadFixture f;
  Started s(f);
  MyAcadDraw& d = s.draw;
  EXPECT_DOUBLE_EQ(d.ColumnX(1, 3), 333);
  EXPECT_DOUBLE_EQ(d.ColumnX(-2, 0), 333);
  EXPECT_DOUBLE_EQ(d.ColumnX(-3, 0), 415);
  EXPECT_DOUBLE_EQ(d.ColumnX(-4, 0), 265);
  EXPECT_DOUBLE_EQ(d.ColumnX(-1, 7), 7);
  EXPECT_THROW(d.ColumnX(-5, 0), std::out_of_range);
  EXPECT_THROW(d.ColumnX(31, 0), std::out_of_range);
  EXPECT_DOUBLE_EQ(d.NextRow(0, -10), 282);
  EXPECT_DOUBLE_EQ(d.NextRow(1, 123), 274);
  EXPECT_DOUBLE_EQ(d.RowY(-4, 0), 292);
  EXPECT_DOUBLE_EQ(d.RowY(0, 100), 100);
  EXPECT_THROW(d.SetColumns(std::vector<int>(31, 5), 30, 0, 0), std::invalid_argument);
  EXPECT_EQ(d.SetColumns(std::vector<int>(30, 5), 29, 200, 150), 29);
  EXPECT_EQ(d.tableLeft(), 0);
}

TEST(MyAcadDrawItems, LinesPolylinesAndTxt2Cells) {
  platform::ui::ScriptedUi::install();
  CadFixture f;
  Started s(f);
  MyAcadDraw& d = s.draw;
  d.DrawCellItem(QStringLiteral("pline"), {1});
  const Entity* pline = lastEntity(f);
  EXPECT_EQ(pline->kind, EntityKind::Polyline);
  EXPECT_DOUBLE_EQ(pline->points[0].x, 330);
  EXPECT_DOUBLE_EQ(pline->points[1].x, 415);
  EXPECT_DOUBLE_EQ(pline->width, 0.3);
  d.DrawCellItem(QStringLiteral("line"), {0, 2});
  EXPECT_EQ(lastEntity(f)->kind, EntityKind::Line);
  EXPECT_DOUBLE_EQ(lastEntity(f)->points[1].x, 370);

  // dx = -15: centred in a 15-unit cell and an 8-unit row; the probe text is gone.
  const size_t before = f.drawing().entities().size();
  d.DrawCellItem(QStringLiteral("txt2"), {0, -15, 0}, QStringLiteral("AB"));
  ASSERT_EQ(f.drawing().entities().size(), before + 1);
  const double w = platform::cad::textWidth(QStringLiteral("AB"), 2);
  EXPECT_NEAR(lastEntity(f)->points[0].x, 265 + (15 - w) / 2, 1e-9);
  EXPECT_NEAR(lastEntity(f)->points[0].y, 292 - 8 + (8 - 2) / 2.0, 1e-9);

  // "@": two lines 4 units apart.
  d.DrawCellItem(QStringLiteral("txt2"), {1, 2, 5}, QStringLiteral("top@bottom"));
  const auto& all = f.drawing().entities();
  EXPECT_EQ(all[all.size() - 2]->text, QStringLiteral("top"));
  EXPECT_EQ(all.back()->text, QStringLiteral("bottom"));
  EXPECT_DOUBLE_EQ(all[all.size() - 2]->points[0].y - all.back()->points[0].y, 4);

  d.WidePolyline(0, 0, 10, 0, -1);
  EXPECT_DOUBLE_EQ(lastEntity(f)->width, 0.3);
  EXPECT_DOUBLE_EQ(d.SetLineWidth(0.5), 0.3);

  // Rotated heading text: stored at 90 degrees as the tables give it.
  d.RotatedTextAt(QStringLiteral("Общая масса, кг"), 2, 90);
  EXPECT_NEAR(lastEntity(f)->rotation, 90 * 3.14159 / 180, 1e-12);
  EXPECT_EQ(static_cast<int>(f.drawing().groups.size()), 1);
  // Every entity is in the move group when the user moves the table.
  std::vector<double> xs;
  for (const auto& e : f.drawing().entities()) xs.push_back(e->points[0].x);
  d.Finish(2);
  ASSERT_EQ(xs.size(), f.drawing().entities().size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(f.drawing().entities()[i]->points[0].x, xs[i] + f.displacementX);
}

// Texts and symbols a coded text draws: texts as they are, polylines as "[]", circles as "O".
QStringList drawnParts(CadFixture& f, size_t from) {
  QStringList out;
  const auto& all = f.drawing().entities();
  for (size_t i = from; i < all.size(); ++i) {
    const Entity& e = *all[i];
    if (e.kind == EntityKind::Text) out << (e.style == QLatin1String("VOREKTS_greeks_shx") ? QStringLiteral("δ") : e.text);
    else if (e.kind == EntityKind::Polyline) out << (std::abs((e.points[1].y - e.points[0].y) - 0.6 * 2) < 1e-9 ? "[sq]" : "[rect]");
    else if (e.kind == EntityKind::Circle) out << QStringLiteral("O");
  }
  return out;
}

TEST(MyAcadDrawCodedText, CodesBecomeSymbols) {
  platform::ui::ScriptedUi::install();
  const struct {
    const char* text;
    QStringList parts;
  } cases[] = {
      {"@SG100x4", {"Гн", "[sq]", "100x4"}},
      {"@PG120x80x5", {"Гн", "[rect]", "120x80x5"}},
      {"@_x012", {"-", "δ", "12"}},
      {"@_x100", {"-", "δ", "100"}},
      {"@_x0.8", {"-", "δ", "0.8"}},
      {"@*I20", {"I20"}},
      {"@R57x3", {"O", "57x3"}},
      {"abc@", {"abc@"}},
      {"@Ргн 100", {"Ргн 100"}},
      {"a@Ib", {"a", "I", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    CadFixture f;
    Started s(f);
    const size_t from = f.drawing().entities().size();
    s.draw.ColumnX(0, 3);
    s.draw.DrawCodedText(QString::fromUtf8(c.text), 6);
    EXPECT_EQ(drawnParts(f, from), c.parts) << c.text;
    EXPECT_DOUBLE_EQ(s.draw.currentX(), 268) << c.text;
    EXPECT_EQ(f.drawing().activeTextStyle, QStringLiteral("VOREKTS_txt_shx")) << c.text;
  }
}

TEST(MyAcadDrawCodedText, MissingGreekFontShowsOneMessagePerTable) {
  auto& ui = platform::ui::ScriptedUi::install();
  CadFixture f;
  std::filesystem::remove_all(f.dir / "acad" / "Fonts");
  Started s(f);
  s.draw.DrawCodedText(QStringLiteral("@_x010"), 6);
  s.draw.DrawCodedText(QStringLiteral("@_x012"), 6);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, QStringLiteral("Не удалось использовать греческий шрифт"));
  EXPECT_EQ(f.drawing().activeTextStyle, QStringLiteral("VOREKTS_txt_shx"));
}

TEST(MyAcadDrawRecordRows, CellsGoToTheirColumns) {
  platform::ui::ScriptedUi::install();
  CadFixture f(594, 420);
  MyAcadDraw d(environmentOf(f));
  d.AttachDocument(f.app, QString());
  Tspecparams p = params();
  ASSERT_EQ(d.Start(QStringLiteral("TST"), {65, 40, 45, 20, 20}, 4, p), 0);
  d.DrawRecordRow(QStringLiteral("@@ text 1С255==@SG100x4====12.50"), 1, 6, 3);
  QStringList texts;
  QList<double> xs;
  for (const auto& e : f.drawing().entities())
    if (e->kind == EntityKind::Text) {
      texts << e->text;
      xs << e->points[0].x;
    }
  EXPECT_EQ(texts, (QStringList{"С255", "Гн", "100x4", "12.50"}));
  EXPECT_DOUBLE_EQ(xs[0], d.columnLeft(1) + 3);
  EXPECT_DOUBLE_EQ(xs[1], d.columnLeft(2) + 3);
  EXPECT_DOUBLE_EQ(xs[3], d.columnLeft(4) + 3);
  EXPECT_DOUBLE_EQ(d.currentY(), 415 - 8);

  // A multi-line cell: one line per row step, the position stays.
  d.DrawMultiLineCell(QStringLiteral("@ mtext 0Балки@по ГОСТ"), 6, 3);
  EXPECT_DOUBLE_EQ(d.currentY(), 415 - 8);
  const auto& all = f.drawing().entities();
  EXPECT_EQ(all.back()->text, QStringLiteral("по ГОСТ"));
  EXPECT_DOUBLE_EQ(all.back()->points[0].y, 415 - 8 - 8 - 6);
}

TEST(MyAcadDrawRecordRows, ExcelTwinWritesTheChosenFields) {
  platform::excel::Worksheet sheet("Лист1");
  MyAcadDraw::PutRecordRowToExcel(sheet, "К1==3==12.50====Балка", 1, 4, 7, 2);
  EXPECT_EQ(sheet.value("C7").toString(), "3");
  EXPECT_EQ(sheet.value("D7").toDouble(), 12.5);  // a number as text is stored as a number
  EXPECT_FALSE(sheet.value("E7").isValid() && !sheet.value("E7").toString().isEmpty());
  EXPECT_EQ(sheet.value("F7").toString(), "Балка");
  EXPECT_FALSE(sheet.value("B7").isValid());
}

TEST(MyAcadDrawCleanUp, AFailureErasesTheHalfDrawnTableAndRestoresTheUsersState) {
  platform::ui::ScriptedUi::install();
  CadFixture f;
  f.drawing().requireLayer(QStringLiteral("Mine"));
  f.drawing().activeLayer = QStringLiteral("Mine");
  f.drawing().textStyles.push_back({QStringLiteral("MyStyle"), {}, 0});
  f.drawing().activeTextStyle = QStringLiteral("MyStyle");
  f.drawing().addSelectionSet(QStringLiteral("ivlk_tmp"));
  const size_t before = f.drawing().entities().size();
  try {
    Started s(f);
    s.draw.TextAt(QStringLiteral("half"), 5);
    s.draw.DrawCellItem(QStringLiteral("pline"), {0});
    throw std::runtime_error("font refused");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(f.drawing().entities().size(), before);
  EXPECT_EQ(f.drawing().activeLayer, QStringLiteral("Mine"));
  EXPECT_EQ(f.drawing().activeTextStyle, QStringLiteral("MyStyle"));
  EXPECT_TRUE(f.drawing().groups.empty());
  EXPECT_TRUE(f.drawing().selectionSets.empty());
}

TEST(MyAcadDrawPlacement, WaitsWhileAutoCadIsBusyAndCloseDoesNotMove) {
  platform::ui::ScriptedUi::install();
  CadFixture f;
  int polls = 0;
  f.session.quiescent = [&] { return ++polls > 3; };
  {
    Started s(f);
    s.draw.TextAt(QStringLiteral("x"), 5);
    s.draw.NextRow(1, 0);
    s.draw.Finish(4);
  }
  EXPECT_GT(polls, 3);
  EXPECT_EQ(f.commands.back(), QStringLiteral("_move _G IVLK_MOVE  265,284\r"));
  {
    Started s(f);
    s.draw.TextAt(QStringLiteral("y"), 5);
    s.draw.Close();
  }
  EXPECT_EQ(f.commands.size(), 1);
  EXPECT_EQ(f.textsOn(QStringLiteral("ZS_TST")), QStringList{QStringLiteral("y")});
  EXPECT_DOUBLE_EQ(f.onLayer(QStringLiteral("ZS_TST")).back()->points[0].x, 265);
}

TEST(MyAcadDrawPlacement, GivingUpTheWaitEndsThePlacementInAutoCad) {
  platform::ui::ScriptedUi::install();
  CadFixture f;
  f.busy = true;
  f.cancelPlacement = true;  // the move waits for its point
  f.session.runCommand = [&](platform::cad::OpenDocument&, const QString& text) {
    f.commands << text;
    if (text == QString(QChar(0x1b))) f.busy = false;
  };
  {
    DrawEnvironment env = environmentOf(f);
    env.waitCancelled = [] { return true; };
    MyAcadDraw draw(env);
    draw.AttachDocument(f.app, QString());
    Tspecparams p = params();
    ASSERT_EQ(draw.Start(QStringLiteral("TST"), {65, 40, 45}, 2, p), 0);
    draw.TextAt(QStringLiteral("x"), 5);
    draw.NextRow(1, 0);
    draw.Finish(2);
  }
  ASSERT_EQ(f.commands.size(), 2);
  EXPECT_TRUE(f.commands[0].startsWith(QStringLiteral("_move _G IVLK_MOVE")));
  EXPECT_EQ(f.commands[1], QString(QChar(0x1b)));
  EXPECT_FALSE(f.busy);
  EXPECT_EQ(f.textsOn(QStringLiteral("ZS_TST")), QStringList{QStringLiteral("x")});  // the table stays
}

// The window that tells a long wait for AutoCAD is titled as every other window of the program.
TEST(MyAcadDrawPlacement, TheWaitingWindowCarriesTheProgramsTitle) {
  tarsel::setApplicationTitle(QStringLiteral("ЛУ.Металл"));
  {
    WaitForAutoCad wait;
    QThread::msleep(1600);  // the window appears only once a wait lasts
    EXPECT_FALSE(wait.cancelled());
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog*>(w)) titles << w->windowTitle();
    EXPECT_EQ(titles, QStringList{QStringLiteral("ЛУ.Металл")});
  }
  tarsel::setApplicationTitle(QString());
}

}  // namespace
