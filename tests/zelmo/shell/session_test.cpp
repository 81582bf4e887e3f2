// Remembered rule windows, undo snapshot files, rule-tree keys and the progress window.
#include "zelmo/shell/panes.h"
#include "zelmo/shell/progress_window.h"
#include "zelmo/shell/remembered_rules.h"
#include "zelmo/shell/rule_tree_keys.h"
#include "zelmo/shell/undo_snapshots.h"

#include "platform/settings/settings.h"
#include "tests/support/temp_dir.h"
#include "zelmo/rulebase/rule_base.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

TEST(RememberedRules, ReadStopsAtTheFirstGapAndResolvesKinds) {
  testing_support::TempDir dir;
  platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  store.saveSetting("Zelmo", "Rules", "Rule1", "CR-Beam");
  store.saveSetting("Zelmo", "Rules", "Rule3", "SR-Lost");
  EXPECT_EQ(readRememberedRules(store), QStringList{"CR-Beam"});
  writeRememberedRules(store, {"CR-Now", "SR-Sub", "CR-Gone", "XX-Odd", "SR-beam"});
  EXPECT_EQ(readRememberedRules(store), (QStringList{"CR-Now", "SR-Sub", "CR-Gone", "XX-Odd", "SR-beam"}));

  rulebase::RuleBase base;
  base.emptyRuleList.append(rulebase::CompleteRuleRecord{});
  base.emptyRuleList.back().jointId = "Now";  // lost its part P since the last exit
  base.subRuleList.append(rulebase::SubRuleRecord{});
  base.subRuleList.back().jointId = "Sub";
  const QList<RememberedRule> found = resolveRememberedRules(readRememberedRules(store), base);
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0].kind, QStringLiteral("NR"));
  EXPECT_EQ(found[0].entry, QStringLiteral("CR-Now"));
  EXPECT_EQ(found[1].kind, QStringLiteral("SR"));
}

TEST(RememberedRules, EntriesOfWindowCaptions) {
  EXPECT_EQ(rememberedEntryOfCaption("C. Rule : Beam", true), QStringLiteral("CR-Beam"));
  EXPECT_EQ(rememberedEntryOfCaption("SubRule : Sub A", false), QStringLiteral("SR-Sub A"));
  EXPECT_EQ(rememberedEntryOfCaption("C. Rule : UntitledC1", true), QString());
  EXPECT_EQ(rememberedEntryOfCaption("C. Rule :   ", true), QString());
  EXPECT_EQ(rememberedEntryOfCaption("C. Rule", true), QString());
}

TEST(UndoSnapshots, DeletesOnlySnapshotFilesOfTheRule) {
  testing_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  for (const char* name : {"AB_00_000.tmp", "AB_01_002.TMP", "ABC_00_000.tmp", "notes.tmp", "AB_00_000.txt"})
    QFile(folder + "/" + name).open(QIODevice::WriteOnly);
  auto files = [&] {
    QStringList names = QDir(folder).entryList(QDir::Files);
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(undo_bas::deleteSnapshots("ab", folder), 0);
  EXPECT_EQ(files(), (QStringList{"ABC_00_000.tmp", "AB_00_000.txt", "notes.tmp"}));
  undo_bas::deleteSnapshots(QString(), folder);
  EXPECT_EQ(files(), (QStringList{"AB_00_000.txt", "notes.tmp"}));
}

// Each running Zelmo keeps its snapshots in a folder of its own; a start removes only what no
// running Zelmo holds.
TEST(UndoSnapshots, ASecondZelmoNeverDeletesTheFirstOnesSnapshots) {
  testing_support::TempDir dir;
  const QString base = QString::fromStdString(dir.path().string());
  auto touch = [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); };
  const QString first = undo_bas::claimInstanceFolder(base, "100");
  ASSERT_EQ(first, base + "/100");
  const QString second = undo_bas::claimInstanceFolder(base, "100");  // the same process number again
  EXPECT_EQ(second, base + "/100-1");
  touch(first + "/AB_00_000.tmp");
  touch(second + "/AB_00_000.tmp");
  // A run that ended without its exit: its lock names a process that is gone.
  QDir(base).mkpath("77");
  touch(base + "/77/CD_00_000.tmp");
  QFile lock(base + "/77.lock");
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("999999999\nzelmo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  touch(base + "/EF_00_000.tmp");  // kept beside the folders by an older Zelmo

  undo_bas::removeAbandonedSnapshots(base);
  undo_bas::deleteSnapshots(QString(), second);  // the second Zelmo's own start or exit
  EXPECT_TRUE(QFile::exists(first + "/AB_00_000.tmp"));
  EXPECT_FALSE(QFile::exists(second + "/AB_00_000.tmp"));
  EXPECT_FALSE(QFile::exists(base + "/77"));
  EXPECT_FALSE(QFile::exists(base + "/EF_00_000.tmp"));
}

TEST(PaneBanners, StripsRunFromTheStartColourToTheEndColour) {
  const QList<BannerStrip> strips = bannerStrips(510, Qt::black, QColor(255, 255, 255));
  ASSERT_EQ(strips.size(), 256);  // 2 pixels each, the last one past the right edge
  EXPECT_EQ(strips[0].colour, QColor(Qt::black));
  EXPECT_EQ(strips[1].colour, QColor(Qt::black));
  EXPECT_EQ(strips[2].colour, QColor(1, 1, 1));
  EXPECT_EQ(strips[255].left, 510);
  EXPECT_EQ(strips[255].colour, QColor(254, 254, 254));
  EXPECT_EQ(bannerStrips(100, Qt::black, Qt::white)[1].width, 1);  // narrower than 255: 1 pixel each
  EXPECT_TRUE(bannerStrips(0, Qt::black, Qt::white).isEmpty());
}

TEST(RuleTreeKeys, DecodeFromTheKeyAlone) {
  DecodedNodeKey d = decodeNodeKey("ComRul_BC_EndPlate");
  EXPECT_EQ(d.kind, QStringLiteral("ComRul"));
  EXPECT_EQ(d.id, QStringLiteral("BC_EndPlate"));
  EXPECT_TRUE(d.isRuleNode());
  d = decodeNodeKey("NulRulConvert_X");
  EXPECT_EQ(d.part, QStringLiteral("Convert"));
  EXPECT_EQ(d.id, QStringLiteral("X"));
  d = decodeNodeKey("USESSubRul_subcomrul----Top_1");
  EXPECT_EQ(d.kind, QStringLiteral("SubRul"));  // "comrul" inside the id does not mislead
  EXPECT_EQ(d.id, QStringLiteral("subcomrul"));
  EXPECT_EQ(d.relatedName, QStringLiteral("Top_1"));
  EXPECT_EQ(d.relatedLetter, QStringLiteral("S"));
  d = decodeNodeKey("DEPComRul_A");
  EXPECT_TRUE(d.dependency);
  EXPECT_TRUE(d.isRuleNode());
  for (const char* key : {"r", "rcr", "CATBeamBeam", "CATComRul_A", "CAT1ComRul_A"})
    EXPECT_TRUE(decodeNodeKey(key).kind.isEmpty()) << key;
}

TEST(ProgressWindow, ValuesBeyondTheMaximumAreIgnoredAndModesOtherThanPlusAreAbsolute) {
  working::hideWorking();  // not shown: nothing happens
  working::showWorking(0, 10, 2, "Export of rules");
  QProgressBar* bar = working::window()->bar();
  working::setWorkingValue(5, "+");
  EXPECT_EQ(bar->value(), 7);
  working::setWorkingValue(5, "+");
  EXPECT_EQ(bar->value(), 7);
  working::setWorkingValue(3, "");
  EXPECT_EQ(bar->value(), 3);
  working::setWorkingValue(-4, "x");
  EXPECT_EQ(bar->value(), 0);
  working::setWorkingMax(40000);
  working::setWorkingValue(39000, "=");
  EXPECT_EQ(bar->value(), 39000);
  EXPECT_EQ(working::window()->windowTitle(), QStringLiteral("Working ..."));
  working::hideWorking();
  EXPECT_EQ(working::window(), nullptr);
}

}  // namespace
}  // namespace zelmo::shell
