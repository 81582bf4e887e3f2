// The main window's designer command on the sample installation: it opens the designer on the
// active complete rule, and OK writes sections D and A back while Cancel leaves the rule alone.
#include "zelmo/design_window/design_window.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/sample_installation.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::shell {
namespace {

using namespace Qt::StringLiterals;
using design_window::DesignWindow;

constexpr int kPartQ = 1, kPartD = 2, kPartA = 3;

class DesignerCommandTest : public ::testing::Test {
 protected:
  DesignerCommandTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) {}

  // Runs the designer command; `work` acts in the designer while it is open.
  void runDesigner(const std::function<void(DesignWindow&)>& work) {
    bool opened = false;
    QTimer poll;  // the designer shows once the command's check has run
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* designer = qobject_cast<DesignWindow*>(w);
        if (!designer || !designer->isVisible() || opened) continue;
        opened = true;
        poll.stop();
        work(*designer);
        if (designer->isVisible()) designer->reject();  // never leave the test hanging
      }
    });
    poll.start();
    window_->toolbarButton(8, u"Designer"_s)->trigger();
    poll.stop();
    EXPECT_TRUE(opened);
  }

  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(DesignerCommandTest, OkWritesTheDialogPageBackAndCancelLeavesItAlone) {
  platform::ui::ScriptedUi::install();
  ZelmoContext context(platform::registry::Registry::fromEnvironment());
  window_ = starting::startUp(context, nullptr);
  ASSERT_TRUE(window_);
  editor::RuleWindow* rule = window_->ruleWindows().openCompleteRule(u"BC_AllItems"_s);
  ASSERT_NE(rule, nullptr);
  const QString a = rule->editor(kPartA)->ruleText();

  runDesigner([](DesignWindow& designer) {
    designer.paletteAction(u"CH"_s)->trigger();
    designer.findChild<QPushButton*>(u"btnCancel"_s)->click();
  });
  EXPECT_EQ(rule->editor(kPartA)->ruleText(), a);
  EXPECT_FALSE(rule->isModified());

  runDesigner([](DesignWindow& designer) {
    EXPECT_EQ(designer.pageCount(), 3);
    EXPECT_EQ(designer.findChild<QLabel*>(u"txtHeadLine"_s)->text(), u"Plate"_s);  // the title's caption
    designer.paletteAction(u"CH"_s)->trigger();
    designer.findChild<QPushButton*>(u"btnOK"_s)->click();
  });
  // Below the items of page 1: three stacked ones and one placed at 1200 twips.
  EXPECT_TRUE(rule->editor(kPartA)->ruleText().simplified().endsWith(u"i0 i1 i0 i150 i50 i20 i1 sNone"_s))
      << rule->editor(kPartA)->ruleText().simplified().toStdString();
  EXPECT_EQ(rule->editor(kPartD)->ruleText().simplified(), u"i101 i102 i103 i-1"_s);
  EXPECT_TRUE(rule->partModified(kPartA));
  EXPECT_TRUE(rule->partModified(kPartD));
  rule->markSaved();  // the exit would ask to save it
}

// Every sample joint opens in the designer with a value for each item, and OK with part Q
// writes its dialog back as it was: the values fit their items and the combos' tables serve.
TEST_F(DesignerCommandTest, SampleJointsComeBackUnchangedThroughOkWithQ) {
  auto& ui = platform::ui::ScriptedUi::install();
  ZelmoContext context(platform::registry::Registry::fromEnvironment());
  window_ = starting::startUp(context, nullptr);
  ASSERT_TRUE(window_);
  const auto loadQ = language::setupSettings().qForDesigner;  // the start read the settings
  language::setupSettings().qForDesigner = 1;
  for (const QString& id : {u"BC_EndPlate"_s, u"BC_FinPlate"_s, u"BC_Haunch"_s, u"BB_Notched"_s, u"BB_Cleat"_s,
                            u"BP_Simple"_s, u"BR_Gusset"_s}) {
    editor::RuleWindow* rule = window_->ruleWindows().openCompleteRule(id);
    ASSERT_NE(rule, nullptr) << id.toStdString();
    const auto parts = [rule] {
      QStringList texts;
      for (int part : {kPartD, kPartA, kPartQ}) texts.append(rule->editor(part)->ruleText().simplified());
      return texts;
    };
    const QStringList before = parts();
    ui.clear();
    runDesigner([&](DesignWindow& designer) {
      if (id == u"BC_EndPlate") {
        EXPECT_EQ(designer.pageCount(), 2);
        EXPECT_EQ(designer.findChild<QLabel*>(u"txtHeadLine"_s)->text(), u"End plate, bolted"_s);
      }
      designer.findChild<QPushButton*>(u"btnOKQ"_s)->click();
    });
    EXPECT_TRUE(ui.shown().empty()) << id.toStdString() << ": " << ui.shown().front().text.toStdString();
    EXPECT_EQ(parts(), before) << id.toStdString();
    rule->markSaved();  // the exit would ask to save it
  }
  language::setupSettings().qForDesigner = loadQ;
}

}  // namespace
}  // namespace zelmo::shell
