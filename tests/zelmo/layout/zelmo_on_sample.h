// A Zelmo context over a fresh sample installation with scripted message boxes and a data folder
// of its own, for the tests that start the main window and look at its layout.
#pragma once

#include "platform/ui/scripted_ui.h"
#include "tests/support/sample_installation.h"
#include "zelmo/shell/startup.h"

#include <gtest/gtest.h>

namespace zelmo::shell {

class ZelmoOnSampleTest : public ::testing::Test {
 protected:
  ZelmoOnSampleTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) { platform::ui::ScriptedUi::install(); }

  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
  ZelmoContext context_{platform::registry::Registry::fromEnvironment()};
};

}  // namespace zelmo::shell
