// The picture explorer as a key picker on the sample pictures, offscreen.
#include "zelmo/bitmaps/bitmap_explorer.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"

#include <QAction>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace zelmo::bitmaps {
namespace {

class ExplorerTest : public ::testing::Test {
 protected:
  ExplorerServices services() {
    const auto data = sample.hostRoot() / "Tavrina" / "Data";
    ExplorerServices s;
    s.bitmapsConnection = "DBQ=" + QString::fromStdString((data / "MirelBitmaps.mdb").string());
    s.rulesConnection = "DBQ=" + QString::fromStdString((data / "MirelRules.mdb").string());
    s.libraryFolder = QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string());
    s.caption = [](int n) { return QString("caption %1").arg(n); };
    s.message = [](int n) { return QString("message %1").arg(n); };
    return s;
  }
  // Runs the explorer modally; `act` runs inside it and closes it.
  int run(BitmapExplorer& explorer, const std::function<void()>& act) {
    QTimer::singleShot(0, &explorer, act);
    return explorer.exec();
  }

  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
};

TEST_F(ExplorerTest, PicksAKeyOnOkAndKeepsTheStartOnCancel) {
  BitmapExplorer picker(services());
  picker.lKeyStart = picker.lKeyResult = 1002;
  run(picker, [&] {
    EXPECT_EQ(picker.tree()->currentItem()->text(0), "Fin plate");
    EXPECT_TRUE(picker.command("changeName")->isEnabled());
    picker.selectKey(1004);
    picker.grab().save(QString::fromStdString((std::filesystem::path(std::getenv("SUITE_BINARY_DIR")) / "bitmap-explorer.png").string()));
    picker.accept();
  });
  EXPECT_EQ(picker.lKeyStart, 1004);
  EXPECT_EQ(picker.lWidth, 122);

  BitmapExplorer cancelled(services());
  cancelled.lKeyStart = cancelled.lKeyResult = 1002;
  run(cancelled, [&] {
    cancelled.selectKey(1005);
    cancelled.reject();
  });
  EXPECT_EQ(cancelled.lKeyStart, 1002);
}

TEST_F(ExplorerTest, ADeletedKeyIsNeverHandedBack) {
  BitmapExplorer picker(services());
  picker.lKeyStart = picker.lKeyResult = 1001;
  ui.answer(platform::ui::MessageResult::Yes);
  run(picker, [&] {
    picker.selectKey(1003);
    picker.command("deleteBMP")->trigger();
    picker.accept();
  });
  EXPECT_EQ(picker.lKeyStart, 1001);
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_TRUE(ui.shown().back().text.contains("BC_Haunch")) << ui.shown().back().text.toStdString();  // names the rule
}

}  // namespace
}  // namespace zelmo::bitmaps
