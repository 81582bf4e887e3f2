// Where the About box finds the system-information tool.
#include "zelmo/shell/about_box.h"

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using platform::registry::Hive;
using platform::registry::Value;

TEST(SystemInformationTool, OwnPathThenSharedFolderThenNone) {
  testing_support::TempDir dir;
  platform::registry::Registry registry(dir.path());
  EXPECT_TRUE(systemInformationTool(registry).isEmpty());

  const QString folder = QString::fromStdString(dir.path().string());
  registry.setValue(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", Value::string(folder.toStdString()));
  EXPECT_TRUE(systemInformationTool(registry).isEmpty());  // the folder has no MSINFO32.EXE
  QFile exe(folder + "/MSINFO32.EXE");
  ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
  exe.close();
  EXPECT_EQ(systemInformationTool(registry), folder + "/MSINFO32.EXE");

  registry.setValue(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", Value::string(std::string("/opt/msinfo")));
  EXPECT_EQ(systemInformationTool(registry), "/opt/msinfo");
}

}  // namespace
}  // namespace zelmo::shell
