// A started Zelmo over the sample installation, with scripted message boxes, for the tests of
// the rule windows and their commands.
#pragma once

#include "platform/ui/scripted_ui.h"
#include "tests/support/sample_installation.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_trees.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/startup.h"

#include <gtest/gtest.h>

namespace zelmo::shell {

class RuleWindowsTest : public ::testing::Test {
 protected:
  // The scripted boxes are installed before the start, so that no real box can block it, and
  // cleared after it, so that a test sees its own boxes alone.
  RuleWindowsTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) {
    ui_ = &platform::ui::ScriptedUi::install();
    window_ = starting::startUp(context_, nullptr);
    ui_->clear();
  }
  RuleWindows& windows() { return window_->ruleWindows(); }
  // Emits the tree's signals directly, without mouse events. A double click sends the single click
  // first. An unknown key fails the test and emits nothing.
  void click(RuleTree* tree, const QString& key, bool twice = false) {
    QTreeWidgetItem* item = tree->node(key);
    ASSERT_NE(item, nullptr) << key.toStdString();
    emit tree->itemClicked(item, 0);
    if (twice) emit tree->itemDoubleClicked(item, 0);
  }

  // The order of the members matters: dataHome_ takes its path from dataDir_, and window_,
  // declared last, is destroyed before the context it was started with.
  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
  ZelmoContext context_{platform::registry::Registry::fromEnvironment()};
  platform::ui::ScriptedUi* ui_ = nullptr;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace zelmo::shell
