// The command lock on real widgets and actions: states saved and restored, no nesting count,
// the tab strip always enabled by the unlock, and the guard on every way out.
#include "zelmo/commands/command_lock.h"

#include <QAction>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace zelmo::commands {
namespace {

struct Commands {
  QAction a{"a"}, disabledBefore{"b"};
  QTabWidget tabs;
  CommandLock lock;
  Commands() {
    disabledBefore.setEnabled(false);
    lock.setCommands({&a, &disabledBefore, &tabs});
  }
};

TEST(CommandLock, LockLockUnlockRestoresEverythingAtTheFirstUnlock) {
  Commands c;
  c.lock.lockCommands();
  EXPECT_FALSE(c.a.isEnabled());
  EXPECT_FALSE(c.tabs.isEnabled());
  c.a.setEnabled(true);  // changed during the lock: the unlock writes the saved state back
  c.lock.lockCommands();
  c.lock.unlockCommands();
  EXPECT_TRUE(c.a.isEnabled());
  EXPECT_FALSE(c.disabledBefore.isEnabled());
  EXPECT_FALSE(c.lock.locked());
  c.a.setEnabled(false);
  c.lock.unlockCommands();  // no lock: nothing changes
  EXPECT_FALSE(c.a.isEnabled());
}

TEST(CommandLock, UnlockEnablesTheTabStripWhateverItWas) {
  Commands c;
  c.tabs.setEnabled(false);
  c.lock.lockCommands();
  c.lock.unlockCommands();
  EXPECT_TRUE(c.tabs.isEnabled());
}

TEST(CommandLockGuard, UnlocksOnErrorsAndLeavesAnOuterLockToItsOwner) {
  Commands c;
  try {
    CommandLockGuard outer(c.lock);
    {
      CommandLockGuard inner(c.lock);
      EXPECT_TRUE(c.lock.locked());
    }
    EXPECT_TRUE(c.lock.locked());  // the inner operation did not end the outer lock
    throw std::runtime_error("operation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(c.lock.locked());
  EXPECT_TRUE(c.a.isEnabled());
}

}  // namespace
}  // namespace zelmo::commands
