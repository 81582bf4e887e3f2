// The designer window driven by synthetic mouse and key events, offscreen: the rule text after
// each closing compared with the expected sections D, A and Q.
#include "zelmo/design_window/design_run.h"

#include "zelmo/design_window/design_units.h"

#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/zelmo/designer/sample_rules.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/language/formatting.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::design_window {
namespace {

using namespace Qt::StringLiterals;
using designer::PropertyBox;

// Drives the designer window as a user would and checks the rule text that comes back. Each test
// starts from a rule window holding sections D, A and Q; open() reads them into one dialog page,
// the design window edits that page in place, and its closing result decides which sections are
// written back. Picker and value services are copied when the window opens, so a test must set
// them before it calls open(). Message boxes go to a scripted interface that records them. Two
// tests run the whole designer command instead and work its modal window from a queued timer.
constexpr int kQ = 1, kD = 2, kA = 3;

// The first token is the caption number of the title and each further one that of a page, so this
// dialog has one page.
const QString kD0 = u"i101 i102"_s;
// An item is a row of eight tokens: caption number, page, X, Y, label length, edit length, kind
// and source. Here item 1 stands on page 1 at X 10, Y 5, with both lengths 50, kind 4 and no
// source.
const QString kA0 = u"i201 i1 i10 i5 i50 i50 i4 sNone"_s;
// Two values for a single item: i7 belongs to item 1, and fAIX is a surplus token that must
// survive when Q is written back.
const QString kQ0 = u"i7 fAIX"_s;

// Holds the rule, the page read from it and the window that edits the page. page_ is declared
// before window_, so it is destroyed after the window that works on it.
class DesignWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before anything can show a message, so that boxes are recorded in shown() instead
    // of waiting for a user.
    ui_ = &platform::ui::ScriptedUi::install();
    rule_ = std::make_unique<editor::RuleWindow>(editor::WindowKind::Complete, 1, services_);
    setRule(kD0, kA0, kQ0);
  }

  // Writes the three sections straight into the rule window. This does not mark the rule as
  // modified, which the tests that end with isModified() being false rely on.
  void setRule(const QString& d, const QString& a, const QString& q) {
    rule_->writePart(kD, d);
    rule_->writePart(kA, a);
    rule_->writePart(kQ, q);
  }

  // A window on the rule's sections, shown so that focus and mouse work.
  DesignWindow& open(bool judgeValues = false) {
    // Reads the current text of the rule, not the constants, so opening again after a write-back
    // shows what was really stored.
    const auto text = [this](int part) { return rule_->editor(part)->ruleText(); };
    page_ = designer::readDialogPage(text(kD), text(kA), text(kQ),
                                     designer::literalValueStack(language::formating::splitPart(text(kQ), u"Q"_s, true)));
    // A copy, so judgeValues applies to this window alone. Later changes to the services member do
    // not reach an open window, except through variables its callbacks captured by reference.
    DesignerServices s = services;
    s.judgeValues = judgeValues;
    // Replaces and destroys the previous window, so a reference from an earlier open() must not be
    // used after this.
    window_ = std::make_unique<DesignWindow>(page_, s);
    window_->show();
    window_->activateWindow();
    // Focus changes and key events depend on an active window, so wait for activation before a
    // test sends any.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
  }

  // Closes the window with a button and writes back as the designer command does.
  void closeWith(const char* button) {
    // Expects the click to close the window. A test in which a question keeps it open must click
    // the button itself.
    QTest::mouseClick(window_->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    EXPECT_FALSE(window_->isVisible());
    writeBack();
  }
  // A cancelled window writes nothing. Otherwise D and A are written, and Q as well when the
  // result is WriteQDA; nullopt means that no error text came back. The empty formatter leaves the
  // text as the page produced it, on one line.
  void writeBack() {
    if (window_->designResult() == DesignResult::Cancelled) return;
    EXPECT_EQ(writeDesignedSections(*rule_, page_, window_->designResult() == DesignResult::WriteQDA, {}), std::nullopt);
  }

  QString part(int p) const { return rule_->editor(p)->ruleText(); }
  // For parts that must be there: a missing one fails the test, with the item number in the
  // message. Where absence is the expected outcome, tests call part() on the window directly.
  ItemPartWidget* itemPart(int item, PartRole role) const {
    ItemPartWidget* p = window_->part(item, role);
    EXPECT_NE(p, nullptr) << item;
    return p;
  }
  // Press and release go to the same point with no move between them, so this selects or switches
  // but does not drag.
  void click(QWidget* w, QPoint at = {4, 4}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(w, button, {}, at);
    QTest::mouseRelease(w, button, {}, at);
  }
  // Selecting everything first makes the keys replace the old text. No Enter is sent, so the tests
  // see what typing alone does.
  void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  DesignerServices services;
  platform::ui::ScriptedUi* ui_ = nullptr;
  editor::RuleWindowServices services_;
  std::unique_ptr<editor::RuleWindow> rule_;
  DialogPage page_;
  std::unique_ptr<DesignWindow> window_;
};

TEST_F(DesignWindowTest, PaletteInsertsOneItemOfEachKindOnTheShownPage) {
  DesignWindow& w = open();
  // No pickers are set in this test, so the combo and the list are inserted at once with the
  // source None.
  for (const char* key : {"ED", "EI", "ESQ", "ES", "CH", "RA", "CO", "LI", "IM"})
    w.paletteAction(QString::fromLatin1(key))->trigger();
  // Item 1 was there before, so the nine inserts become items 2 to 10.
  for (int k = 2; k <= 10; ++k) EXPECT_TRUE(w.part(k, PartRole::Value)->isVisible()) << k;
  EXPECT_EQ(w.selectedItem(), 0);  // an insert selects nothing
  closeWith("btnOK");
  // Each row holds the place its item was given (item 1 stands at the corner, 120, 60 twips).
  EXPECT_EQ(part(kA), kA0 + u" i0 i1 i0 i30 i50 i50 i3 sNone i0 i1 i0 i60 i50 i50 i4 sNone i0 i1 i0 i90 i50 i50 i8 sNone"
                            " i0 i1 i0 i120 i50 i50 i9 sNone i0 i1 i0 i150 i50 i20 i1 sNone i0 i1 i0 i180 i50 i20 i7 sNone"
                            " i0 i1 i0 i210 i50 i50 i2 sNone i0 i1 i110 i0 i0 i0 i5 sNone i0 i1 i0 i240 i0 i0 i-1 s0"_s);
  EXPECT_EQ(part(kD), kD0);
  EXPECT_EQ(part(kQ), kQ0);  // OK writes D and A only
  EXPECT_TRUE(rule_->partModified(kA));
  // Written sections count as modified even when their text is the same: D still equals kD0 here.
  EXPECT_TRUE(rule_->partModified(kD));
  EXPECT_FALSE(rule_->partModified(kQ));
}

// Items inserted from the palette take free room: never over each other, never over an item
// placed by its row (item 1 stands at 120, 60 twips). Their rows keep those places, so the page
// opened again looks the same.
TEST_F(DesignWindowTest, PaletteInsertsLandApartFromEachOtherAndFromPlacedItems) {
  const auto rooms = [](DesignWindow& w) {
    QList<QRect> items;  // the room each item's widgets take
    // Item 1 from the rule and the four inserted ones.
    for (int k = 1; k <= 5; ++k) {
      QRect room;
      // An item need not have all three parts. Missing ones and those without width are left out,
      // so they cannot stretch the room.
      for (PartRole role : {PartRole::Caption, PartRole::Value, PartRole::Extra})
        if (ItemPartWidget* p = w.part(k, role); p && p->width() > 0) room |= p->geometry();
      items.append(room);
    }
    return items;
  };
  DesignWindow& w = open();
  for (const char* key : {"ED", "LI", "IM", "EI"}) w.paletteAction(QString::fromLatin1(key))->trigger();
  // Kept by value, because the open() at the end destroys the window these rectangles came from.
  const QList<QRect> inserted = rooms(w);
  for (int k = 0; k < inserted.size(); ++k)
    for (int other = 0; other < k; ++other) EXPECT_FALSE(inserted[k].intersects(inserted[other])) << k + 1;
  closeWith("btnOK");
  EXPECT_EQ(rooms(open()), inserted);
}

// A combo or list from the palette asks for its source at once; cancelling drops the insert.
TEST_F(DesignWindowTest, APaletteComboOrListAsksForItsSource) {
  // Empty means that the user cancels. The callbacks capture both variables by reference, so
  // filling them later changes the answers of the window that is already open.
  std::optional<PickedComboValue> combo;
  std::optional<QString> list;
  services.pickCombo = [&combo](const PickedComboValue& current) {
    EXPECT_EQ(current.source, u"None"_s);
    return combo;
  };
  services.pickListTable = [&list](const QString&) { return list; };
  DesignWindow& w = open();
  w.paletteAction(u"CO"_s)->trigger();
  w.paletteAction(u"LI"_s)->trigger();
  // Had either insert survived its cancelled picker, it would now be item 2.
  EXPECT_EQ(w.part(2, PartRole::Value), nullptr);  // both cancelled
  combo = PickedComboValue{u"MirelBase.Material"_s, u"S235"_s};
  list = u"ModelRole"_s;
  w.paletteAction(u"CO"_s)->trigger();
  w.paletteAction(u"LI"_s)->trigger();
  closeWith("btnOK");
  // The row stores just the source: the picked value S235 does not show up in section A. The
  // numbering also starts at item 2 again, as the cancelled inserts left no rows.
  EXPECT_EQ(part(kA), kA0 + u" i0 i1 i0 i30 i50 i50 i2 sMirelBase.Material i0 i1 i0 i60 i0 i0 i5 sModelRole"_s);
}

// A section A left without items is written empty, not as the indent of an empty line.
TEST_F(DesignWindowTest, ASectionALeftWithoutItemsIsWrittenEmpty) {
  DesignWindow& w = open();
  click(itemPart(1, PartRole::Caption));
  QTest::mouseClick(w.findChild<QPushButton*>(u"btnDelete"_s), Qt::LeftButton);
  // Clicked directly instead of through closeWith(), since that would write back without a
  // formatter, and this test is about the formatter's effect on an empty text.
  QTest::mouseClick(w.findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
  const auto laidOut = [](const QString& text, const QString& name) {
    return language::formating::formatPart(text, name, 2, 2, 0).text;
  };
  EXPECT_EQ(writeDesignedSections(*rule_, page_, false, laidOut), std::nullopt);
  EXPECT_EQ(part(kA), QString());
  EXPECT_TRUE(rule_->partModified(kA));
}

// A picture that cannot be read says so once, and the item keeps its empty box.
TEST_F(DesignWindowTest, AnUnreadablePictureIsSaid) {
  // Items 1 and 2 both use picture 5 and item 3 has key 0. One message in all is expected, so the
  // repeated key is not reported twice and key 0 is not reported at all.
  setRule(kD0, u"i0 i1 i0 i0 i0 i0 i-1 s5 i0 i1 i0 i30 i0 i0 i-1 s5 i0 i1 i0 i0 i0 i0 i-1 s0"_s, kQ0);
  // A null QImage stands for a picture that could not be loaded.
  services.bitmap = [](int) { return QImage(); };
  DesignWindow& w = open();
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].text, u"xUnable to load bitmap Image"_s);
  EXPECT_EQ(ui_->shown()[0].title, u"Bitmaps for Designer"_s);
  EXPECT_EQ(w.part(1, PartRole::Value)->width(), px(2000));
}

// A combo whose table cannot be read, or does not serve, opens the designer all the same: one
// box says why, the combo shows the source "None", and the rule keeps its stored source.
TEST_F(DesignWindowTest, CombosOnTablesThatDoNotServeOpenTheDesignerAndSayWhy) {
  // Two combos that fail in different ways: reading the columns of Sizes throws, while Notes is
  // read but its columns do not serve.
  const QString a = u"i0 i1 i0 i0 i0 i0 i2 sMirelBase.Sizes i0 i1 i0 i0 i0 i0 i2 sNotes"_s;
  setRule(kD0, a, u"sM20 sx"_s);
  DesignRun run;
  run.catalogue = {{u"Sizes"_s, u"SIZES"_s, {}, u"MirelBase"_s}, {u"Notes"_s, u"NOTES"_s, {}, u"MirelBase"_s}};
  run.readColumns = [](const QString&, const QString& table) -> QList<designer::SourceColumn> {
    if (table == u"Sizes") throw platform::db::DbError(u"no such table: Sizes"_s);
    return {{u"Key"_s, 202}, {u"Text"_s, 202}};
  };
  // Turns each message number into a text such as M62, so the expected box shows which messages
  // were used and in what order.
  run.window.message = [](int n) { return u"M%1"_s.arg(n); };
  run.stack = designer::literalValueStack(language::formating::splitPart(u"sM20 sx"_s, u"Q"_s, true));
  QString shown;
  // designActiveRule() blocks in the modal window. The timer is queued beforehand and fires inside
  // that window's event loop, where it can look at the widgets and press OK.
  QTimer::singleShot(0, [&shown] {
    auto* w = qobject_cast<DesignWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    shown = w->part(1, PartRole::Value)->text();
    w->findChild<QPushButton*>(u"btnOK"_s)->click();
  });
  EXPECT_EQ(designActiveRule(*rule_, run, nullptr), DesignResult::WriteDA);
  // The combo shows its source and its value: None replaces the unreadable source, while sM20 from
  // Q stays.
  EXPECT_EQ(shown, u"None/sM20"_s);
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].text, u"Sizes DB : MirelBase\rno such table: Sizes\rM62\rNotes M116\r"_s);
  EXPECT_EQ(ui_->shown()[0].title, u"M105"_s);
  // None is for display alone. OK writes back the source names the rule had before.
  EXPECT_EQ(part(kA), a);
}

TEST_F(DesignWindowTest, DraggingACaptionMovesTheItemAndItsRightEdgeResizes) {
  DesignWindow& w = open();
  ItemPartWidget* caption = itemPart(1, PartRole::Caption);
  const QPoint start(5, 5);
  QTest::mousePress(caption, Qt::LeftButton, {}, start);
  // The press alone selects the item and fills the property boxes; no release or move is needed.
  EXPECT_EQ(w.selectedItem(), 1);
  EXPECT_EQ(w.box(PropertyBox::X)->text(), u"10"_s);
  // One unit is 12 twips and one pixel is 15. Moving 8 by 4 pixels is 120 by 60 twips, or 10 by 5
  // units, which takes X from 10 to 20 and Y from 5 to 10.
  QTest::mouseMove(caption, start + QPoint(8, 4));  // 120 and 60 twips
  QTest::mouseRelease(caption, Qt::LeftButton, {}, start + QPoint(8, 4));
  EXPECT_EQ(w.box(PropertyBox::X)->text(), u"20"_s);
  EXPECT_EQ(w.box(PropertyBox::Y)->text(), u"10"_s);

  ItemPartWidget* field = itemPart(1, PartRole::Value);
  // The field is 50 units wide: 600 twips, or 40 pixels. Pressing at pixel 38 is 30 twips from the
  // right edge, inside the zone that resizes instead of moving.
  const QPoint edge(field->width() - 2, 5);  // in the right-most 48 twips
  QTest::mousePress(field, Qt::LeftButton, {}, edge);
  QTest::mouseMove(field, edge + QPoint(10, 0));
  QTest::mouseRelease(field, Qt::LeftButton, {}, edge + QPoint(10, 0));
  EXPECT_EQ(w.box(PropertyBox::EditLength)->text(), u"62"_s);  // (600 + 150) / 12
  // 62 units are 744 twips, and 744 / 15 = 49.6 pixels, rounded to 50.
  EXPECT_EQ(field->width(), 50);                                  // 62 units at 15 twips a pixel
  closeWith("btnOK");
  EXPECT_EQ(part(kA), u"i201 i1 i20 i10 i50 i62 i4 sNone"_s);
}

// Every step of a drag moves the pressed widget itself: a widget made anew under the mouse
// would lose the mouse and end the drag after its first step.
TEST_F(DesignWindowTest, ADragKeepsTheSameWidgetUnderTheMouse) {
  DesignWindow& w = open();
  // A QPointer turns null when its widget is destroyed, so a replaced caption is noticed instead
  // of leaving a dangling pointer.
  QPointer<ItemPartWidget> caption = itemPart(1, PartRole::Caption);
  const QPoint start = caption->mapTo(w.surface(), QPoint(5, 5));  // where the mouse is, on the surface
  QTest::mousePress(caption, Qt::LeftButton, {}, {5, 5});
  for (int step = 1; step <= 3; ++step) {
    // The caption moves with each step, so the point is fixed on the surface and mapped back to
    // the caption's own coordinates each time. A constant local offset would add the earlier steps
    // again.
    QTest::mouseMove(caption, caption->mapFrom(w.surface(), start + QPoint(8 * step, 0)));
    QApplication::processEvents();  // widgets dropped on the way are deleted here
    // Stops the test here, since the lines below use the caption.
    ASSERT_FALSE(caption.isNull()) << step;
    EXPECT_EQ(w.part(1, PartRole::Caption), caption.data()) << step;
    EXPECT_EQ(w.box(PropertyBox::X)->text(), QString::number(10 + 10 * step)) << step;  // 8 pixels are 10 units
  }
  QTest::mouseRelease(caption, Qt::LeftButton, {}, caption->mapFrom(w.surface(), start + QPoint(24, 0)));
  EXPECT_EQ(caption->mapTo(w.surface(), QPoint(5, 5)), start + QPoint(24, 0));  // still under the mouse

  QPointer<ItemPartWidget> field = itemPart(1, PartRole::Value);
  const QPoint edge(field->width() - 2, 5);
  QTest::mousePress(field, Qt::LeftButton, {}, edge);
  // Resizing must keep its widget just as moving does, so the same check is made on the field.
  QTest::mouseMove(field, edge + QPoint(10, 0));
  QApplication::processEvents();
  ASSERT_FALSE(field.isNull());
  EXPECT_EQ(w.part(1, PartRole::Value), field.data());
  QTest::mouseRelease(field, Qt::LeftButton, {}, edge + QPoint(10, 0));
}

TEST_F(DesignWindowTest, AMoveBelowTheThresholdMovesNothing) {
  DesignWindow& w = open();
  ItemPartWidget* caption = itemPart(1, PartRole::Caption);
  QTest::mousePress(caption, Qt::LeftButton, {}, {5, 5});
  // The move ends on the very point that was pressed, a distance of zero, so the position and the
  // written row must stay as they were.
  QTest::mouseMove(caption, {5, 5});
  QTest::mouseRelease(caption, Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(w.box(PropertyBox::X)->text(), u"10"_s);
  closeWith("btnOK");
  EXPECT_EQ(part(kA), kA0);
}

TEST_F(DesignWindowTest, DraggingFarOffThePageKeepsTheItemOnTheSurface) {
  DesignWindow& w = open();
  ItemPartWidget* caption = itemPart(1, PartRole::Caption);
  QTest::mousePress(caption, Qt::LeftButton, {}, {5, 5});
  // Far beyond the surface in both directions, so X and Y are each held at their own maximum.
  QTest::mouseMove(caption, {3000, 2000});
  QTest::mouseRelease(caption, Qt::LeftButton, {}, {3000, 2000});
  EXPECT_EQ(w.box(PropertyBox::X)->text(), QString::number(designer::kMaxItemX));
  EXPECT_EQ(w.box(PropertyBox::Y)->text(), QString::number(designer::kMaxItemY));
  // At the maximum, part of the caption still lies on the surface, so the user can take hold of it
  // again, as the next press does.
  EXPECT_TRUE(w.surface()->rect().intersects(caption->geometry()));
  QTest::mousePress(caption, Qt::LeftButton, {}, {5, 5});
  QTest::mouseMove(caption, {-3000, -2000});
  QTest::mouseRelease(caption, Qt::LeftButton, {}, {-3000, -2000});
  // The lower limit is 0 on both axes. The origin itself lies inside the surface, so the caption's
  // top left corner stays visible.
  EXPECT_EQ(w.box(PropertyBox::X)->text(), u"0"_s);
  EXPECT_EQ(w.box(PropertyBox::Y)->text(), u"0"_s);
  EXPECT_TRUE(w.surface()->rect().contains(caption->geometry().topLeft()));
}

TEST_F(DesignWindowTest, TypedCoordinatesMoveTheItemAtOnceAndAreHeldOnThePage) {
  DesignWindow& w = open();
  click(itemPart(1, PartRole::Caption));
  typeInto(w.box(PropertyBox::X), u"33"_s);
  // The origin is 120 twips in: 120 + 33 * 12 = 516 twips, and 516 / 15 gives pixel 34. The
  // caption is already there although Enter was not pressed.
  EXPECT_EQ(itemPart(1, PartRole::Caption)->x(), (120 + 33 * 12) / 15);
  typeInto(w.box(PropertyBox::Y), u"9999"_s);
  // The box itself is rewritten to the limit, so what it shows agrees with what will be saved.
  EXPECT_EQ(w.box(PropertyBox::Y)->text(), QString::number(designer::kMaxItemY));
  typeInto(w.box(PropertyBox::LabelLength), u"abc"_s);  // no number: 0, the default width
  EXPECT_EQ(w.box(PropertyBox::LabelLength)->text(), u"0"_s);
  closeWith("btnOK");
  EXPECT_EQ(part(kA), u"i201 i1 i33 i%1 i0 i50 i4 sNone"_s.arg(designer::kMaxItemY));
}

TEST_F(DesignWindowTest, LeavingTheBoxesForThePageCountDropsTheSelectionAndKeepsTheItem) {
  DesignWindow& w = open();
  click(itemPart(1, PartRole::Caption));
  typeInto(w.box(PropertyBox::Y), u"7"_s);
  w.pageCountBox()->setFocus();
  // Lets pending events run, so that leaving the property boxes has taken full effect before the
  // selection is checked.
  QApplication::processEvents();
  EXPECT_EQ(w.selectedItem(), 0);
  EXPECT_FALSE(w.box(PropertyBox::X)->isEnabled());
  closeWith("btnOK");
  // Losing the selection does not undo the edit: Y 7 was taken over while it was typed.
  EXPECT_EQ(part(kA), u"i201 i1 i10 i7 i50 i50 i4 sNone"_s);
}

TEST_F(DesignWindowTest, NullValuesPlacesTheItemAutomatically) {
  DesignWindow& w = open();
  click(itemPart(1, PartRole::Caption));
  QTest::mouseClick(w.findChild<QPushButton*>(u"btnNull"_s), Qt::LeftButton);
  // 120 twips at 15 to the pixel are 8 pixels.
  EXPECT_EQ(itemPart(1, PartRole::Caption)->pos(), QPoint(8, 8));  // the origin, 120 twips in
  closeWith("btnOK");
  // The button clears X, Y and both lengths; the caption number, page, kind and source stay.
  EXPECT_EQ(part(kA), u"i201 i1 i0 i0 i0 i0 i4 sNone"_s);
}

TEST_F(DesignWindowTest, DeleteRemovesTheSelectedItemAndRenumbersTheRest) {
  // Three items with one value each, so a value left behind or taken from the wrong item would
  // show in Q.
  setRule(kD0, u"i1 i1 i0 i0 i0 i0 i4 sNone i2 i1 i0 i0 i0 i0 i9 sNone i3 i1 i0 i0 i0 i0 i3 sNone"_s, u"i7 sx d2.5"_s);
  DesignWindow& w = open(true);
  click(itemPart(2, PartRole::Caption));
  QTest::mouseClick(w.findChild<QPushButton*>(u"btnDelete"_s), Qt::LeftButton);
  EXPECT_EQ(w.selectedItem(), 0);
  EXPECT_EQ(w.part(3, PartRole::Value), nullptr);
  EXPECT_NE(w.part(2, PartRole::Value), nullptr);
  // With nothing selected the button must do nothing. If it still acted on an item, fewer than two
  // rows would be left below.
  QTest::mouseClick(w.findChild<QPushButton*>(u"btnDelete"_s), Qt::LeftButton);  // nothing selected
  closeWith("btnOKQ");
  EXPECT_EQ(w.designResult(), DesignResult::WriteQDA);
  EXPECT_EQ(part(kA), u"i1 i1 i0 i0 i0 i0 i4 sNone i3 i1 i0 i0 i0 i0 i3 sNone"_s);
  EXPECT_EQ(part(kQ), u"i7 d2.5"_s);  // the deleted item's value went with it
}

TEST_F(DesignWindowTest, PagesAreAddedAndRemovedThroughTheCountBox) {
  DesignWindow& w = open();
  typeInto(w.pageCountBox(), u"2"_s);
  // The count takes effect on Enter; typing alone does not add pages.
  QTest::keyClick(w.pageCountBox(), Qt::Key_Return);
  ASSERT_EQ(w.pageCount(), 2);
  ASSERT_NE(w.pageTab(2), nullptr);
  click(w.pageTab(2));
  EXPECT_EQ(w.currentPage(), 2);
  w.paletteAction(u"CH"_s)->trigger();
  EXPECT_NE(w.part(2, PartRole::Value), nullptr);
  closeWith("btnOK");
  // The new page gets a token of its own, with caption number 0.
  EXPECT_EQ(part(kD), u"i101 i102 i0"_s);
  // The new item goes on the shown page, 2, and starts at 0, 0 because that page is still empty.
  EXPECT_EQ(part(kA), kA0 + u" i0 i2 i0 i0 i50 i20 i1 sNone"_s);

  // The first window is gone after this call, so the rest of the test must use this reference and
  // not w.
  DesignWindow& again = open();
  typeInto(again.pageCountBox(), u"-3"_s);  // a negative count is held at 0
  QTest::keyClick(again.pageCountBox(), Qt::Key_Return);
  EXPECT_EQ(again.pageCount(), 0);
  EXPECT_EQ(again.pageCountBox()->text(), u"0"_s);
  typeInto(again.pageCountBox(), u"1"_s);
  QTest::keyClick(again.pageCountBox(), Qt::Key_Return);
  closeWith("btnOK");
  EXPECT_EQ(part(kD), u"i101 i102"_s);
  // Going down to 0 and back to 1 keeps page 1 with caption 102 and its item. Page 2 and its check
  // item do not come back.
  EXPECT_EQ(part(kA), kA0);  // the item of the removed page went with it
}

TEST_F(DesignWindowTest, ACountTypedWithoutEnterIsDropped) {
  DesignWindow& w = open();
  typeInto(w.pageCountBox(), u"5"_s);
  w.findChild<QPushButton*>(u"btnNull"_s)->setFocus();
  QApplication::processEvents();
  // Moving the focus away puts the real page count back into the box, so it cannot show a number
  // that was not applied.
  EXPECT_EQ(w.pageCountBox()->text(), u"1"_s);
  EXPECT_EQ(w.pageCount(), 1);
}

TEST_F(DesignWindowTest, ThePageMenuMovesAnItemToAnotherPage) {
  setRule(u"i101 i102 i103"_s, kA0, kQ0);
  DesignWindow& w = open();
  // The popup menu runs its own event loop and blocks the simulated click. The timer, queued
  // before the click, picks an entry and closes the menu from inside that loop.
  QTimer::singleShot(0, [&] {
    QMenu* menu = w.popupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().at(1)->isChecked());  // the current page is ticked
    // Entries are indexed by page number here, so index 2 sends the item to page 2.
    menu->actions().at(2)->trigger();
    menu->close();
  });
  QTest::mousePress(itemPart(1, PartRole::Caption), Qt::RightButton, {}, {5, 5});
  QTest::mouseRelease(w.surface(), Qt::RightButton);
  EXPECT_EQ(w.part(1, PartRole::Caption), nullptr);  // gone to page 2
  EXPECT_EQ(w.selectedItem(), 0);
  closeWith("btnOK");
  // The move resets X and Y to 0 but keeps both lengths. Old page 2 then becomes page 1, so the
  // row says i1 and D loses 102.
  EXPECT_EQ(part(kA), u"i201 i1 i0 i0 i50 i50 i4 sNone"_s);  // page 1 was left empty and removed
  EXPECT_EQ(part(kD), u"i101 i103"_s);
}

TEST_F(DesignWindowTest, TheOrderMenuGivesTheItemAnotherNumberAndTheSelectionFollows) {
  setRule(kD0, kA0 + u" i202 i1 i0 i0 i0 i0 i9 sNone"_s, u"i7 sx"_s);
  DesignWindow& w = open(true);
  // Switches the captions to order numbers. In this mode the right click offers numbers instead of
  // pages.
  QTest::mouseClick(w.findChild<QWidget*>(u"optDisplayL2"_s), Qt::LeftButton);
  EXPECT_EQ(itemPart(2, PartRole::Caption)->text(), u"2"_s);
  QTimer::singleShot(0, [&] {
    ASSERT_NE(w.popupMenu(), nullptr);
    // The first entry is number 1, so item 2 changes places with item 1.
    w.popupMenu()->actions().at(0)->trigger();
    w.popupMenu()->close();
  });
  QTest::mousePress(itemPart(2, PartRole::Caption), Qt::RightButton, {}, {5, 5});
  QTest::mouseRelease(w.surface(), Qt::RightButton);
  EXPECT_EQ(w.selectedItem(), 1);
  closeWith("btnOKQ");
  EXPECT_EQ(part(kA), u"i202 i1 i0 i0 i0 i0 i9 sNone "_s + kA0);
  EXPECT_EQ(part(kQ), u"sx i7"_s);  // fixed values move with their items
}

TEST_F(DesignWindowTest, DoubleClicksOpenThePickersAndCancelChangesNothing) {
  // Captured by reference, so the picker's answer can be changed later in the test.
  std::optional<PickedCaption> answer = PickedCaption{150, u"Relabelled"_s};
  services.pickCaption = [&](const PickedCaption& current) {
    EXPECT_EQ(current.number, 201);
    return answer;
  };
  services.pickValue = [](const QString& typed, designer::ValueKind kind) {
    EXPECT_EQ(typed, u"i7"_s);
    EXPECT_EQ(kind, designer::ValueKind::Integer);
    return std::optional<designer_ui::TypedValue>({designer::ValueKind::Integer, u"42"_s});
  };
  open(true);
  QTest::mouseDClick(itemPart(1, PartRole::Caption), Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(itemPart(1, PartRole::Caption)->text(), u"Relabelled"_s);
  QTest::mouseDClick(itemPart(1, PartRole::Value), Qt::LeftButton, {}, {5, 5});
  // The box shows the kind and the value as typed in Q. The picker gave 42 as an integer, hence
  // i42.
  EXPECT_EQ(itemPart(1, PartRole::Value)->text(), u"I/i42"_s);
  closeWith("btnOKQ");
  EXPECT_EQ(part(kA), u"i150 i1 i10 i5 i50 i50 i4 sNone"_s);
  // The surplus token fAIX is written back behind the changed value.
  EXPECT_EQ(part(kQ), u"i42 fAIX"_s);

  answer.reset();
  // A new callback is needed, as the first one expects caption number 201 and the rule now has
  // 150. It takes effect with the open() that follows.
  services.pickCaption = [&](const PickedCaption&) { return answer; };
  open();
  QTest::mouseDClick(itemPart(1, PartRole::Caption), Qt::LeftButton, {}, {5, 5});
  closeWith("btnOK");
  EXPECT_EQ(part(kA), u"i150 i1 i10 i5 i50 i50 i4 sNone"_s);
}

TEST_F(DesignWindowTest, DoubleClickingTheTitleOrAPageTabRelabelsIt) {
  QList<int> asked;
  services.pickCaption = [&](const PickedCaption& current) {
    asked.append(current.number);
    // The title, number 101, gets 300 and whatever else is asked gets -1, so the two results
    // cannot be mixed up in D.
    return std::optional<PickedCaption>({current.number == 101 ? 300 : -1, u"Picked"_s});
  };
  DesignWindow& w = open();
  QTest::mouseDClick(w.findChild<QLabel*>(u"txtHeadLine"_s), Qt::LeftButton, {}, {5, 5});
  QTest::mouseDClick(w.pageTab(1), Qt::LeftButton, {}, {5, 5});
  QTest::mouseDClick(w.pageTab(0), Qt::LeftButton, {}, {5, 5});  // "Hide Items" has no caption
  // Tab 0 must not open the picker at all, so exactly two calls are recorded.
  EXPECT_EQ(asked, QList<int>({101, 102}));
  EXPECT_EQ(w.pageTab(1)->text(), u"Picked"_s);
  closeWith("btnOK");
  EXPECT_EQ(part(kD), u"i300 i-1"_s);  // the page's "Hide Page"
}

TEST_F(DesignWindowTest, DoubleClicksOnAComboAListAndAnImagePickTheirSources) {
  services.pickCombo = [](const PickedComboValue& current) {
    EXPECT_EQ(current.source, u"None"_s);
    return std::optional<PickedComboValue>({u"MirelBase.Material"_s, u"S235"_s});
  };
  services.pickListTable = [](const QString&) { return std::optional<QString>(u"ModelRole"_s); };
  // Both checks accept everything, so the picked sources pass without a database.
  services.judge = {[](const QString&) { return true; }, [](const QString&) { return true; }};
  services.pickBitmap = [](int key) {
    EXPECT_EQ(key, 0);
    return std::optional<int>(7);
  };
  setRule(kD0, u"i0 i1 i0 i0 i0 i0 i2 sNone i0 i1 i0 i0 i0 i0 i5 sNone i0 i1 i0 i20 i0 i0 i-1 s0"_s, u""_s);
  open(true);
  for (int k = 1; k <= 3; ++k) QTest::mouseDClick(itemPart(k, PartRole::Value), Qt::LeftButton, {}, {3, 3});
  EXPECT_EQ(itemPart(1, PartRole::Value)->text(), u"MirelBase.Material/sS235"_s);
  closeWith("btnOKQ");
  EXPECT_EQ(part(kA), u"i0 i1 i0 i0 i0 i0 i2 sMirelBase.Material i0 i1 i0 i0 i0 i0 i5 sModelRole"
                      " i0 i1 i0 i20 i0 i0 i-1 s7"_s);
  // The image adds no value to Q, and its lack of one does not keep Q from being written.
  EXPECT_EQ(part(kQ), u"sS235 sModelRole"_s);
}

TEST_F(DesignWindowTest, ALeftPressTurnsARadioOverAndSetsItsValue) {
  setRule(kD0, u"i0 i1 i0 i0 i0 i0 i7 sNone i0 i1 i0 i0 i0 i0 i1 sNone"_s, u"i0 i1"_s);
  DesignWindow& w = open(true);
  click(itemPart(1, PartRole::Value));
  // A left press changes the value at once: the radio goes from i0 to i1, and the check box below
  // from i1 to i0.
  EXPECT_EQ(itemPart(1, PartRole::Value)->checkState(), designer::CheckState::On);
  click(itemPart(2, PartRole::Value));
  EXPECT_EQ(itemPart(2, PartRole::Value)->checkState(), designer::CheckState::Off);
  QTest::mousePress(itemPart(2, PartRole::Value), Qt::RightButton, {}, {5, 5});  // the right button drags
  QTest::mouseMove(itemPart(2, PartRole::Value), {25, 25});
  QTest::mouseRelease(itemPart(2, PartRole::Value), Qt::RightButton, {}, {25, 25});
  // The item started at Y 0, so any other number proves that the right button dragged it.
  EXPECT_NE(w.box(PropertyBox::Y)->text(), u"0"_s);
  closeWith("btnOKQ");
  // The second value is still i0, so dragging with the right button did not switch the check box
  // back.
  EXPECT_EQ(part(kQ), u"i1 i0"_s);
}

TEST_F(DesignWindowTest, OkWithValuesFallsBackToDAndAWhenAValueIsMissing) {
  // Item 2 has no value of its own: the token fAIX in second place does not count as one for it.
  setRule(kD0, kA0 + u" i202 i1 i0 i0 i0 i0 i9 sNone"_s, kQ0);
  open(true);
  closeWith("btnOKQ");
  EXPECT_EQ(window_->designResult(), DesignResult::WriteDA);
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].text, u"Some Items have not entered\rWill be saved only part A and D !"_s);
  // The result is WriteDA although the button asked for all three sections, so the stored Q stays
  // untouched.
  EXPECT_EQ(part(kQ), kQ0);
}

// D's first token is the title: "i101 i102 i103 i-1" shows three pages. An item on the last of
// them stays; one on page 4, beyond them, is named before OK removes it, and No goes back.
TEST_F(DesignWindowTest, OkNamesTheItemsItRemovesFromPagesBeyondTheCount) {
  const QString d = u"i101 i102 i103 i-1"_s;
  const QString onThePages =
      u"i201 i1 i10 i5 i50 i50 i4 sNone i201 i2 i10 i5 i50 i50 i4 sNone i201 i3 i10 i5 i50 i50 i4 sNone"_s;
  const QString beyond = u"i222 i4 i0 i0 i0 i0 i4 sNone"_s;
  // Both OK buttons have to ask, so the whole exchange is repeated for each from a fresh rule and
  // an empty message list.
  for (const char* button : {"btnOK", "btnOKQ"}) {
    setRule(d, onThePages + u' ' + beyond, u"i1 i2 i3 i4"_s);
    ui_->clear();
    open(true);
    // The answer is set before the click, because the question is asked and answered while the
    // click is being handled.
    ui_->answer(platform::ui::MessageResult::No);
    QTest::mouseClick(window_->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    EXPECT_TRUE(window_->isVisible()) << button;
    ASSERT_EQ(ui_->shown().size(), 1u) << button;
    // The item is named by its position, 4, and not by its caption number, 222. The page count is
    // 3 because D's first of four tokens is the title.
    EXPECT_EQ(ui_->shown()[0].text,
              u"These items stand on pages beyond the page count (3) and are removed on saving:\n"
              u"Item 4 on page 4\n\nRemove them and save? No goes back to the designer."_s);
    EXPECT_EQ(ui_->shown()[0].buttons, platform::ui::Buttons::YesNo);

    ui_->answer(platform::ui::MessageResult::Yes);
    closeWith(button);
    EXPECT_EQ(part(kA), onThePages) << button;
    EXPECT_EQ(part(kD), u"i101 i102 i103 i-1"_s) << button;
  }
  // Nothing beyond the pages: OK asks nothing and keeps every item.
  setRule(d, onThePages, u"i1"_s);
  ui_->clear();
  open();
  closeWith("btnOK");
  EXPECT_TRUE(ui_->shown().empty());
  // The item on page 3 stays, though that page's caption number is -1: such a page still counts.
  EXPECT_EQ(part(kA), onThePages);
}

TEST_F(DesignWindowTest, CancelEscapeAndTheCloseBoxLeaveTheRuleUntouched) {
  for (int way = 0; way < 3; ++way) {
    DesignWindow& w = open();
    // An insert gives each way of closing something to throw away.
    w.paletteAction(u"ED"_s)->trigger();
    if (way == 0) QTest::mouseClick(w.findChild<QPushButton*>(u"btnCancel"_s), Qt::LeftButton);
    if (way == 1) QTest::keyClick(&w, Qt::Key_Escape);
    if (way == 2) w.close();
    EXPECT_FALSE(w.isVisible()) << way;
    EXPECT_EQ(w.designResult(), DesignResult::Cancelled) << way;
    // Returns at once for a cancelled window. The checks below thus show that the window itself
    // does not touch the rule.
    writeBack();
    EXPECT_EQ(part(kA), kA0) << way;
    EXPECT_FALSE(rule_->isModified()) << way;
  }
}

TEST_F(DesignWindowTest, EnterInAPropertyBoxClosesNothing) {
  DesignWindow& w = open();
  click(itemPart(1, PartRole::Caption));
  typeInto(w.box(PropertyBox::X), u"12"_s);
  // In a Qt dialog, Enter in a line edit can reach the default button and close the dialog; here
  // it must not.
  QTest::keyClick(w.box(PropertyBox::X), Qt::Key_Return);
  EXPECT_TRUE(w.isVisible());
}

TEST_F(DesignWindowTest, AFailedWriteBackLeavesTheRuleWindowAsItWas) {
  open();
  window_->paletteAction(u"EI"_s)->trigger();
  QTest::mouseClick(window_->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
  // Lets D through and fails on A, so a write-back that stored sections one at a time could leave
  // the rule half changed.
  const auto failing = [](const QString& text, const QString& part) -> QString {
    if (part == u"A") throw std::runtime_error("no room left");
    return text;
  };
  // The exception does not escape; its text comes back as the result.
  EXPECT_EQ(writeDesignedSections(*rule_, page_, false, failing), u"no room left"_s);
  EXPECT_EQ(part(kD), kD0);
  EXPECT_EQ(part(kA), kA0);
  EXPECT_FALSE(rule_->isModified());
}

TEST_F(DesignWindowTest, TheDesignerCommandRunWritesBackAndSaysWhenItCannot) {
  DesignRun run;
  run.formatPart = [](const QString& text, const QString&) { return text; };
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<DesignWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    w->paletteAction(u"ES"_s)->trigger();
    w->findChild<QPushButton*>(u"btnOK"_s)->click();
  });
  EXPECT_EQ(designActiveRule(*rule_, run, nullptr), DesignResult::WriteDA);
  EXPECT_EQ(part(kA), kA0 + u" i0 i1 i0 i30 i50 i50 i9 sNone"_s);

  // Clears the modified mark left by the first run, so the check below speaks for the failing run
  // alone.
  rule_->markSaved();
  run.formatPart = [](const QString&, const QString&) -> QString { throw std::runtime_error("disk full"); };
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<DesignWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    w->paletteAction(u"ES"_s)->trigger();
    w->findChild<QPushButton*>(u"btnOK"_s)->click();
  });
  designActiveRule(*rule_, run, nullptr);
  // The text from the first run stays, without the second insert.
  EXPECT_EQ(part(kA), kA0 + u" i0 i1 i0 i30 i50 i50 i9 sNone"_s);
  EXPECT_FALSE(rule_->isModified());
  ASSERT_FALSE(ui_->shown().empty());
  // The failure has to reach the user as a message, not just as an unchanged rule.
  EXPECT_TRUE(ui_->shown().back().text.contains(u"disk full"_s));
}

// The designer on the sample rule with every item kind, kept as pictures in the build folder.
TEST_F(DesignWindowTest, ScreenshotsOfTheSampleRuleWithEveryItemKind) {
  bool found = false;
  for (const designer::StoredRule& rule : designer::sampleRules()) {
    if (rule.id != u"BC_AllItems") continue;
    setRule(rule.d, rule.a, rule.q);
    found = true;
  }
  // Without the sample the test would otherwise go on with the default rule and save misleading
  // pictures.
  ASSERT_TRUE(found);
  EXPECT_EQ(part(kD), u"i101 i102 i103 i-1"_s);
  // Numbers of 0 and below have no caption text, so the page numbered -1 gets an empty one.
  services.promptCaption = [](int n) { return n > 0 ? u"Caption %1"_s.arg(n) : QString(); };
  services.bitmap = [](int) {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the image is returned.
    QPainter(&image).drawEllipse(4, 4, 40, 24);
    return image;
  };
  services.judge = {[](const QString&) { return true; }, [](const QString&) { return true; }};
  const std::filesystem::path folder = testing_support::binaryDir() / "artifacts" / "designer";
  std::filesystem::create_directories(folder);
  DesignWindow& w = open(true);
  ASSERT_EQ(w.pageCount(), 3);
  // Starts at 0 to include the "Hide Items" tab, followed by the three pages.
  for (int p = 0; p <= 3; ++p) {
    ASSERT_NE(w.pageTab(p), nullptr) << p;
    click(w.pageTab(p));
    // Item 1 has widgets just on its own page. Where it is shown, it is selected so that the
    // picture also has filled property boxes.
    if (w.part(1, PartRole::Caption)) click(w.part(1, PartRole::Caption));
    const QString file = QString::fromStdString((folder / ("BC_AllItems-page" + std::to_string(p) + ".png")).string());
    // Checks that the picture could be saved, not what it looks like.
    EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
  }
  // The loop ended on page 3, so this picture shows that page again with order numbers in place of
  // captions.
  QTest::mouseClick(w.findChild<QWidget*>(u"optDisplayL2"_s), Qt::LeftButton);  // order numbers
  EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / "BC_AllItems-page3-order.png").string())));
}

}  // namespace
}  // namespace zelmo::design_window
