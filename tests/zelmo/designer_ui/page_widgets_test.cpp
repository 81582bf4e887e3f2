// The page widgets of the sample rule with every item kind: each widget where the model's
// geometry puts it, the pages shown one at a time, captions, values and colours; and a
// picture of every page saved for a look.
#include "zelmo/designer_ui/page_widgets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "tests/zelmo/designer/sample_rules.h"
#include "zelmo/bitmaps/bitmap_library.h"
#include "zelmo/prompts/prompt_table.h"

namespace zelmo::designer_ui {

void PrintTo(const TwipRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << " " << r.width << "x" << r.height << ")";
}

namespace {

using namespace Qt::StringLiterals;
using designer::DialogItem;
using designer::LabelMode;

class AllItemsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const designer::StoredRule& rule : designer::sampleRules()) {
      if (rule.id != u"BC_AllItems") continue;
      page = designer::readDialogPage(rule.d, rule.a, rule.q,
                                      designer::literalValueStack(language::formating::splitPart(rule.q, u"Q"_s, true)));
    }
    ASSERT_EQ(page.items.size(), 10);
    // The captions as the designer looks them up.
    const prompts::PromptTable captions(connection("MirelControlStructure"), u"C"_s);
    for (qsizetype p = 0; p < page.pages.tokens.size(); ++p)
      page.pages.captions[p] = captions.textOf(page.pages.tokens[p].mid(1).toInt());
    for (DialogItem& item : page.items) item.caption = captions.textOf(item.number(DialogItem::Caption));
    surface.resize(620, 330);
    surface.setAutoFillBackground(true);
  }

  QString connection(const char* database) const {
    return u"DBQ="_s + QString::fromStdString((sample.hostRoot() / "Tavrina" / "Data" / (std::string(database) + ".mdb")).string());
  }
  BitmapLookup bitmaps() const {
    return [library = std::make_shared<bitmaps::BitmapLibrary>(
                connection("MirelBitmaps"), QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string()))](int key) {
      return library->read(key);
    };
  }

  // Where the model puts every item's controls: its row, then automatic placement per page.
  QList<std::optional<designer::ItemControls>> modelControls(const BitmapLookup& lookup) const {
    QList<std::optional<designer::ItemControls>> controls;
    for (const DialogItem& item : page.items) {
      const int key = item.kind() == ItemKind::Image ? item.source().toInt() : 0;
      controls.append(designer::itemControls(item, key > 0 ? lookup(key).size() : QSize()));
    }
    for (int p = 0; p <= page.pages.pageCount; ++p) designer::arrangePage(page.items, controls, p);
    return controls;
  }

  testing_support::SampleInstallation sample;
  DialogPage page;
  QWidget surface;
};

TEST_F(AllItemsPage, EveryWidgetStandsWhereTheModelPutsIt) {
  const BitmapLookup lookup = bitmaps();
  PageWidgets widgets(&surface, lookup);
  widgets.build(page);
  const QList<std::optional<designer::ItemControls>> controls = modelControls(lookup);
  ASSERT_EQ(widgets.items().size(), 10);
  for (const ItemWidgets& item : widgets.items()) {
    SCOPED_TRACE(item.item);
    const designer::ItemControls& c = *controls[item.item - 1];
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.page, page.items[item.item - 1].number(DialogItem::Page));
    EXPECT_EQ(item.caption != nullptr, c.kind != ItemKind::Image);
    EXPECT_EQ(item.extra != nullptr, c.extra.has_value());
    if (item.caption) {
      EXPECT_EQ(item.caption->pageRect(), c.caption);
    }
    EXPECT_EQ(item.value->pageRect(), c.value);
    if (item.extra) {
      EXPECT_EQ(item.extra->pageRect(), *c.extra);
    }
    for (ItemPartWidget* part : item.parts()) {
      EXPECT_EQ(part->geometry(), surfaceRect(part->pageRect()));
      EXPECT_EQ(part->parentWidget(), &surface);
      EXPECT_EQ(part->item(), item.item);
    }
  }
  // A few places worked out by hand: 15 twips to a pixel, the origin 120 twips in.
  // Item 1, a check box stacked first on page 1 with default widths.
  EXPECT_EQ(widgets.find(1)->caption->geometry(), QRect(8, 8, 144, 20));
  EXPECT_EQ(widgets.find(1)->value->geometry(), QRect(152, 8, 120, 20));
  // Item 3, a Double edit box at x 10, y 100 with lengths 50 and 30 units.
  EXPECT_EQ(widgets.find(3)->caption->pageRect(), (TwipRect{120, 1200, 600, 300}));
  EXPECT_EQ(widgets.find(3)->value->pageRect(), (TwipRect{720, 1200, 360, 300}));
  // Item 2, a combo stacked second: its field and arrow behind its 600-twip caption.
  EXPECT_EQ(widgets.find(2)->value->pageRect(), (TwipRect{600, 360, 1560, 300}));
  EXPECT_EQ(widgets.find(2)->extra->pageRect(), (TwipRect{2160, 360, 240, 300}));
  // Item 9, an image, takes its picture's size and a one-pixel frame.
  const QSize picture = designer::imageBoxSize(bitmaps()(1001).size());
  ASSERT_NE(picture, QSize(2000, 2000));
  EXPECT_EQ(widgets.find(9)->value->pageRect(), (TwipRect{2400, 120, picture.width(), picture.height()}));
}

TEST_F(AllItemsPage, OnePageIsShownAtATime) {
  PageWidgets widgets(&surface, bitmaps());
  widgets.build(page);
  surface.show();
  for (int shown = 0; shown <= page.pages.pageCount; ++shown) {
    widgets.showPage(shown);
    for (const ItemWidgets& item : widgets.items())
      for (ItemPartWidget* part : item.parts()) EXPECT_EQ(part->isVisible(), item.page == shown) << item.item;
  }
  // A stored item without a place, added on the shown page, appears there and stacks fourth, at
  // 1080 twips, whatever its row places at 1200 twips (as the host product draws the page).
  widgets.showPage(1);
  page.items.append({u"i230 i1 i0 i0 i0 i0 i4 sNone"_s.split(u' '), {}});
  widgets.addItem(page, 11);
  widgets.arrangePage(page, 1);
  ASSERT_NE(widgets.find(11), nullptr);
  EXPECT_TRUE(widgets.find(11)->value->isVisible());
  EXPECT_EQ(widgets.find(11)->caption->pageRect(), (TwipRect{0, 3 * 360, 2160, 300}));
  // Removing item 3 renumbers those behind it.
  widgets.removeItem(3);
  EXPECT_EQ(widgets.items().size(), 10);
  EXPECT_EQ(widgets.find(3)->kind, ItemKind::EditInteger);
  EXPECT_EQ(widgets.find(3)->value->item(), 3);
}

// Placing an item again after a change of its row moves the widgets it has, which may be under
// the mouse; only another kind of item, with other widgets, gets new ones.
TEST_F(AllItemsPage, PlacingAnItemAgainKeepsItsWidgetsUnlessItsKindChanged) {
  PageWidgets widgets(&surface, bitmaps());
  widgets.build(page);
  widgets.showPage(1);
  surface.show();
  const ItemWidgets before = *widgets.find(3);  // a Double edit box at x 10, y 100
  page.items[2].setNumber(DialogItem::X, 20);
  page.items[2].setNumber(DialogItem::EditLength, 0);
  widgets.placeItem(page, 3);
  EXPECT_EQ(widgets.find(3)->caption, before.caption);
  EXPECT_EQ(widgets.find(3)->value, before.value);
  EXPECT_EQ(widgets.find(3)->caption->pageRect(), (TwipRect{240, 1200, 600, 300}));
  EXPECT_EQ(widgets.find(3)->value->pageRect(), (TwipRect{840, 1200, 1800, 300}));  // the default width

  page.items[2].setNumber(DialogItem::Page, 2);  // to a page not shown
  widgets.placeItem(page, 3);
  EXPECT_EQ(widgets.find(3)->value, before.value);
  EXPECT_EQ(widgets.find(3)->page, 2);
  EXPECT_EQ(widgets.find(3)->value->page(), 2);
  EXPECT_FALSE(widgets.find(3)->value->isVisible());

  page.items[2].tokens[DialogItem::Type] = u"i2"_s;  // now a combo box
  widgets.placeItem(page, 3);
  ASSERT_NE(widgets.find(3), nullptr);
  EXPECT_EQ(widgets.find(3)->kind, ItemKind::Combo);
  EXPECT_NE(widgets.find(3)->value, before.value);
  ASSERT_NE(widgets.find(3)->extra, nullptr);
  EXPECT_FALSE(before.caption->isVisible());  // the old widgets are gone from the surface
  EXPECT_EQ(widgets.owner(before.caption), nullptr);
}

TEST_F(AllItemsPage, AnImageBoxShowsItsWholePictureInItsFrame) {
  page.items[8].tokens[DialogItem::Source] = u"s1001"_s;  // a key the picture library has
  const BitmapLookup lookup = bitmaps();
  const QSize picture = lookup(1001).size();
  ASSERT_FALSE(picture.isEmpty());
  PageWidgets widgets(&surface, lookup);
  widgets.build(page);
  EXPECT_EQ(widgets.find(9)->value->pageRect(), modelControls(lookup)[8]->value);
  EXPECT_EQ(widgets.find(9)->value->size(), picture + QSize(2, 2));  // a one-pixel frame each way
}

TEST_F(AllItemsPage, CaptionsValuesAndColoursFollowTheOptions) {
  page.items[8].tokens[DialogItem::Source] = u"s1001"_s;  // a key the picture library has
  PageWidgets widgets(&surface, bitmaps());
  widgets.build(page);
  designer::DisplayOptions options;
  const designer::SourceJudge judge{[](const QString&) { return true; }, [](const QString&) { return true; }};
  widgets.refresh(page, options, judge);
  EXPECT_EQ(widgets.find(1)->caption->text(), page.items[0].caption);
  EXPECT_FALSE(widgets.find(1)->caption->text().isEmpty());
  EXPECT_EQ(widgets.find(3)->value->text(), u"D/d12.5");
  EXPECT_EQ(widgets.find(7)->value->text(), u"SQL/sqlselect_Key_from_Material");
  EXPECT_FALSE(widgets.find(9)->value->image().isNull());  // the image item's bitmap

  options.labels = LabelMode::OrderNumbers;
  options.showValues = false;
  widgets.refresh(page, options, judge);
  EXPECT_EQ(widgets.find(4)->caption->text(), u"4");
  EXPECT_EQ(widgets.find(3)->value->text(), u"Double");
  EXPECT_TRUE(widgets.find(9)->value->image().isNull());
  EXPECT_EQ(widgets.find(9)->value->text(), u"9");
  options.labels = LabelMode::PromptNumbers;
  widgets.refresh(page, options, judge);
  EXPECT_EQ(widgets.find(4)->caption->text(), u"204");
  EXPECT_FALSE(widgets.find(9)->value->image().isNull());  // drawn again
  EXPECT_TRUE(widgets.find(9)->value->text().isEmpty());

  // A String in the Integer box of item 4 is wrong once values are judged.
  page.values[3] = {u"String"_s, u"x"_s, {}};
  options.judgeValues = true;
  options.selectedItem = 1;
  widgets.refresh(page, options, judge);
  EXPECT_EQ(widgets.find(4)->value->backColour(), settingsColour(options.colours.wrongBack));
  EXPECT_EQ(widgets.find(4)->caption->textColour(), settingsColour(options.colours.wrongText));
  EXPECT_EQ(widgets.find(1)->caption->backColour(), surface.palette().color(QPalette::Highlight));
  EXPECT_NE(widgets.find(1)->value->backColour(), surface.palette().color(QPalette::Highlight));  // check boxes: caption only
  options.judgeValues = false;
  options.selectedItem = 0;
  widgets.refresh(page, options, judge);
  EXPECT_EQ(widgets.find(4)->value->backColour(), surface.palette().color(QPalette::Base));
}

TEST_F(AllItemsPage, PicturesOfEveryPageAreSaved) {
  PageWidgets widgets(&surface, bitmaps());
  widgets.build(page);
  designer::DisplayOptions options;
  options.judgeValues = true;
  const designer::SourceJudge judge{[](const QString&) { return true; }, [](const QString&) { return true; }};
  widgets.refresh(page, options, judge);
  surface.show();
  const QDir artifacts(QString::fromStdString((testing_support::binaryDir() / "artifacts").string()));
  ASSERT_TRUE(artifacts.mkpath(u"."_s));
  QImage all(surface.width(), surface.height() * (page.pages.pageCount + 1), QImage::Format_RGB32);
  QPainter painter(&all);
  for (int shown = 0; shown <= page.pages.pageCount; ++shown) {
    widgets.showPage(shown);
    const QPixmap picture = surface.grab();
    painter.drawPixmap(0, shown * surface.height(), picture);
    painter.drawText(QRect(0, shown * surface.height(), surface.width() - 4, 16), Qt::AlignRight,
                     shown == 0 ? u"hidden items"_s : u"page %1: %2"_s.arg(shown).arg(page.pages.captions.value(shown)));
    painter.drawLine(0, (shown + 1) * surface.height() - 1, surface.width(), (shown + 1) * surface.height() - 1);
  }
  painter.end();
  EXPECT_TRUE(all.save(artifacts.filePath(u"bc_allitems_pages.png"_s)));
}

}  // namespace
}  // namespace zelmo::designer_ui
