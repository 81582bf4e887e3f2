// Prompt and caption rows on the sample control structure, and the browser over them.
#include "zelmo/prompts/prompt_dialogs.h"
#include "zelmo/prompts/prompt_table.h"

#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace zelmo::prompts {
namespace {

TEST(PromptQuery, FurtherColumnsBetweenNoteAndType) {
  EXPECT_EQ(buildQuery("P", furtherColumns({"ErrorClass", "errortype", "ErrorNumber", "ErrorText", "Note"})),
            "select ErrorNumber,ErrorText,Note,ErrorType,ErrorClass from ErrorMessages where ErrorClass='GUI' and "
            "ErrorType='PRP' order by ErrorNumber");
  EXPECT_EQ(buildQuery("C", furtherColumns({"ErrorClass", "ErrorType", "ErrorNumber", "ErrorText", "Note", "Language", "Note"})),
            "select ErrorNumber,ErrorText,Note,\"Language\",\"Note\",ErrorType,ErrorClass from ErrorMessages where "
            "ErrorClass='UPS' and ErrorType='PRP' order by ErrorNumber");
}

TEST(PromptFind, TextAndNumberFromAPosition) {
  const QList<PromptRecord> rows{{1, "Plate", "", {"EN"}}, {2, "", "plate width", {""}}, {3, "Bolt", "", {"plate"}}, {0, "Zero", "", {}}};
  EXPECT_EQ(findText(rows, "PLATE", 0), 0);
  EXPECT_EQ(findText(rows, "plate", 1), 1);
  EXPECT_EQ(findText(rows, "plate", 2), 2);
  EXPECT_EQ(findText(rows, "plate", 3), -1);
  EXPECT_EQ(findText(rows, "", 1), 1);  // an empty text matches a record with any text
  EXPECT_EQ(findNumber(rows, 0, 0), 3);
  EXPECT_EQ(findNumber(rows, 2, 2), -1);
}

TEST(PromptNumber, OnlyPlainWholeNumbers) {
  for (const char* good : {"12", " 12 ", "0", "-1"}) EXPECT_TRUE(isPlainNumber(good)) << good;
  for (const char* bad : {"012", "12a", "", "1.5", "12 3"}) EXPECT_FALSE(isPlainNumber(bad)) << bad;
}

class PromptBrowserTest : public ::testing::Test {
 protected:
  QString connection() const {
    return "DBQ=" + QString::fromStdString((sample.hostRoot() / "Tavrina" / "Data" / "MirelControlStructure.mdb").string());
  }
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
};

TEST_F(PromptBrowserTest, AddsACaptionAndRefusesADuplicateByName) {
  PromptTable captions(connection(), "C");
  const QList<PromptRecord> before = captions.rows();
  ASSERT_FALSE(before.isEmpty());
  captions.add({777001, "", "", {}});
  EXPECT_EQ(captions.textOf(777001), " ");  // an empty text is stored as one blank
  try {
    captions.add({777001, "again", "", {}});
    ADD_FAILURE();
  } catch (const PromptTable::Error& e) {
    EXPECT_TRUE(e.duplicate());
  }
  EXPECT_EQ(captions.rows().size(), before.size() + 1);
  EXPECT_TRUE(PromptTable(connection(), "P").textOf(777001).isEmpty());  // a caption is no prompt
}

// The browser as the user sees it: the row found is scrolled into view, also when it is found
// again after the user scrolled away from it.
TEST_F(PromptBrowserTest, OpensOnPromptsAndFindsByNumber) {
  PromptBrowser browser(connection(), [](int n) { return QString("c%1").arg(n); }, [](int n) { return QString("m%1").arg(n); });
  ASSERT_TRUE(browser.bind("P"));
  browser.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
  QTableView* grid = browser.grid();
  const int rows = grid->model()->rowCount();
  const QModelIndex lastRow = grid->model()->index(rows - 1, 0);
  const auto inView = [&] { return grid->viewport()->rect().contains(grid->visualRect(lastRow)); };
  ASSERT_FALSE(inView()) << "the grid shows every row";
  browser.numberBox()->setText(lastRow.data().toString());
  for (const char* when : {"found", "found again"}) {
    browser.findNumber(false);
    EXPECT_EQ(browser.currentRow(), rows - 1) << when;
    EXPECT_TRUE(inView()) << when;
    grid->scrollToTop();
  }
  browser.numberBox()->setText("999999999");
  browser.findNumber(false);
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_EQ(ui.shown().back().text, "m74 999999999 m63");
}

// Opened in the main window's area as the program opens it, the browser is wide enough for all
// of its buttons, whole and unscrolled, and for every column of the grid.
TEST_F(PromptBrowserTest, OpensWideEnoughForItsButtonsAndColumns) {
  QMdiArea area;
  area.resize(1600, 900);
  area.show();
  auto* browser = new PromptBrowser(
      connection(), [](int n) { return n == 62 ? QString("Cancel") : QString("c%1").arg(n); },
      [](int n) { return QString("m%1").arg(n); });
  ASSERT_TRUE(browser->bind("P"));
  QMdiSubWindow* frame = area.addSubWindow(browser);
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  const QList<QPushButton*> buttons = browser->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 6);
  for (const QPushButton* button : buttons) {
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    // Nothing of it is scrolled out of sight.
    EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString();
  }
  const QTableView* grid = browser->grid();
  EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
}

}  // namespace
}  // namespace zelmo::prompts
