// The search-path rewrite, in the host's ";" form and in this system's ":" form.
#include "zelmo/shell/search_path.h"

#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

// Long forms of the host's 8.3 names, as the system would give them.
QString longForm(const QString& entry) {
  if (entry == u"c:\\progra~1\\valmor~1") return "c:\\program files\\valmora\\kelviansteel";
  if (entry == u"c:\\nowhere") return entry;
  return entry;
}

TEST(SearchPath, HostFormDropsHostFoldersAndEmptyEntries) {
  const PathListStyle style = PathListStyle::windows(longForm);
  EXPECT_EQ(pathWithHostFolders("C:\\Windows;;C:\\Program Files\\Valmora\\KelvianSteel\\Bin;C:\\Tools",
                                "D:\\Host\\Tavrina\\Bin", style),
            QStringLiteral("c:\\windows;c:\\tools;D:\\Host\\Tavrina\\Bin;"));
  EXPECT_EQ(removeHostFoldersFromPath("C:\\PROGRA~1\\VALMOR~1;C:\\A", style), QStringLiteral("c:\\a;"));
  EXPECT_EQ(removeHostFoldersFromPath("c:\\orvelco gmbh\\common\\bin;x;c:\\b;y", style), QStringLiteral("x;c:\\b;"));
  EXPECT_EQ(pathWithHostFolders("C:\\A", "", style), QStringLiteral("C:\\A"));
  EXPECT_EQ(pathWithHostFolders("", "D:\\Host", style), QString());
}

TEST(SearchPath, NativeFormKeepsCaseAndAddsNoEmptyEntry) {
  PathListStyle style = PathListStyle::native();
  style.longForm = [](const QString& e) { return e; };
  EXPECT_EQ(pathWithHostFolders("/usr/bin::/opt/Valmora/KelvianSteel/bin:/Home/Bin", "/host/Tavrina/Bin", style),
            QStringLiteral("/usr/bin:/Home/Bin:/host/Tavrina/Bin"));
}

}  // namespace
}  // namespace zelmo::shell
