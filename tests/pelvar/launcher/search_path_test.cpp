// The search path AutoCAD inherits: host folders first, stale host folders gone, no empty entries.
#include "pelvar/search_path.h"

#include <gtest/gtest.h>

namespace pelvar {
namespace {

struct PathCase {
  const char* name;
  const char16_t* addPath;
  const char16_t* oldPath;
  const char16_t* newPath;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }


// "/opt/ks" stands for a folder whose real form lies below the host product's own folder.
MrvString fakeLongForm(const MrvString& entry) {
  if (entry == MrvString(u"/opt/ks")) return u"/opt/valmora/kelviansteel/bin";
  if (entry == MrvString(u"/opt/KS")) return u"/opt/Valmora/KelvianSteel/Bin";
  return entry;
}

class SearchPath : public testing::TestWithParam<PathCase> {};

TEST_P(SearchPath, IsRebuilt) {
  EXPECT_EQ(BuildSearchPath(GetParam().addPath, GetParam().oldPath, fakeLongForm).ToUtf8(),
            MrvString(GetParam().newPath).ToUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPath,
    testing::Values(
        PathCase{"HostFolderInAnyCaseGoes", u"/host/Tavrina/Bin", u"/OPT/Valmora/KelvianSteel/2009/Bin:/usr/bin",
                 u"/host/Tavrina/Bin:/usr/bin"},
        PathCase{"PredecessorFolderGoes", u"/host/Bin", u"/usr/bin:/opt/Orvelco GmbH/Common/Bin:/bin",
                 u"/host/Bin:/usr/bin:/bin"},
        PathCase{"WindowsFormOfAHostFolderGoes", u"/host/Bin", u"C:\\Program Files\\Valmora\\KelvianSteel:/bin",
                 u"/host/Bin:/bin"},
        PathCase{"RealFormInTheHostFolderGoes", u"/host/Bin", u"/opt/ks:/opt/KS:/bin", u"/host/Bin:/bin"},
        PathCase{"ShortAndEmptyEntriesGo", u"/host/Bin", u":/usr/bin::.:/bin:", u"/host/Bin:/usr/bin:/bin"},
        PathCase{"AddPathWithSeveralFoldersAndFinalSeparator", u"/host/Bin;;/host/Tools;", u"/bin",
                 u"/host/Bin:/host/Tools:/bin"},
        PathCase{"AddPathWithWindowsSeparators", u"/host\\Tavrina\\Bin\\", u"/bin", u"/host/Tavrina/Bin/:/bin"},
        PathCase{"EmptyAddPathAddsNoEmptyEntry", u"", u"/usr/bin:/bin", u"/usr/bin:/bin"},
        PathCase{"NothingKeptAddsNoEmptyEntry", u"/host/Bin", u"/opt/valmora/kelviansteel", u"/host/Bin"},
        PathCase{"OtherEntriesKeepTheirCase", u"/h", u"/Opt/Tools", u"/h:/Opt/Tools"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvar
