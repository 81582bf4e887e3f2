// Undo snapshots in a temporary folder: edit sequences -> restored texts, names and deletion.
#include "zelmo/language/undo_snapshots.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

namespace zelmo::language {
namespace {

class UndoTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  QString folder = QString::fromStdString((dir / "undo").string());
  // Built from folder, so it must be declared after it.
  UndoSnapshots undo{folder};
  QStringList files() const {
    QStringList names = QDir(folder).entryList(QDir::Files);
    // Sorted so that the expected lists do not depend on the order in which the file system
    // returns the names.
    names.sort();
    return names;
  }
};

// Each step: "s:<text>" saves the text, "u" restores and records what came back ("-" for none).
struct UndoCase {
  const char* name;
  std::vector<const char*> steps;
  QStringList restored;
};

// UndoTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class UndoTable : public UndoTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTable, RestoresInReverseOrderDownToTheFirst) {
  QStringList restored;
  for (const char* step : GetParam().steps) {
    const QString s = QString::fromUtf8(step);
    if (s.startsWith("s:")) {
      // save returns an error text, or nothing on success, so false is the good result.
      ASSERT_FALSE(undo.save("B12", 3, s.mid(2), s.size()));
    } else {
      const auto r = undo.restore("B12", 3);
      restored.append(r ? r->text : QStringLiteral("-"));
    }
  }
  EXPECT_EQ(restored, GetParam().restored);
}

// Restoring goes back one snapshot at a time but keeps the first, so the opened text can be
// fetched again and again. In the last case ab is restored and then ax is saved; going back from
// there gives ax and a, and ab does not return.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UndoTable,
    ::testing::Values(UndoCase{"NothingSaved", {"u"}, {"-"}},
                      UndoCase{"OpenedTextComesBackAgainAndAgain", {"s:opened", "u", "u"}, {"opened", "opened"}},
                      UndoCase{"NewestFirst", {"s:a", "s:ab", "s:abc", "u", "u", "u"}, {"abc", "ab", "a"}},
                      UndoCase{"NumberReusedAfterUndo", {"s:a", "s:ab", "u", "s:ax", "u", "u"}, {"ab", "ax", "a"}}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST_F(UndoTest, NamesCarryPartAndNumberAndTheCaretComesBack) {
  ASSERT_FALSE(undo.save("B12", 3, "x", 0));
  ASSERT_FALSE(undo.save("B12", 3, "xy", 2));
  // The name holds the rule id, the part in two digits and the running number in three.
  EXPECT_EQ(files(), (QStringList{"B12_03_000.tmp", "B12_03_001.tmp"}));
  EXPECT_EQ(undo.restore("b12", 3)->caret, 2);  // ids match without regard to case
}

TEST_F(UndoTest, RuleIdsAreEncodedSoNoneReachesAnotherPathOrRule) {
  // The underscore is encoded because it separates the fields of a file name. Left as it is, rule
  // AB_00 would give names that begin like those of rule AB, part 0.
  EXPECT_EQ(UndoSnapshots::encodeRuleId("ab_1"), QStringLiteral("AB%5F1"));
  EXPECT_EQ(UndoSnapshots::encodeRuleId("../x*"), QStringLiteral("%2E%2E%2FX%2A"));
  EXPECT_EQ(UndoSnapshots::encodeRuleId(QString::fromUtf8("Я")), QStringLiteral("%D0%AF"));
  ASSERT_FALSE(undo.save("../evil", 0, "t", 0));
  ASSERT_FALSE(undo.save("A*", 0, "t", 0));
  ASSERT_FALSE(undo.save("AB", 0, "t", 0));
  ASSERT_FALSE(undo.save("AB_00", 0, "t", 0));
  ASSERT_FALSE(undo.save("ABC", 0, "t", 0));
  EXPECT_EQ(files().size(), 5);
  EXPECT_FALSE(QFile::exists(QString::fromStdString((dir / "evil_00_000.tmp").string())));
  EXPECT_EQ(undo.list("AB", 0), QStringList{"AB_00_000.tmp"});
  // The star is encoded too, so this deletes the rule called A* and not those beginning with A.
  // The result 0 is not a count of deleted files, as the list below shows that the files are gone.
  EXPECT_EQ(undo.deleteRule("A*"), 0);
  EXPECT_EQ(undo.deleteRule("AB"), 0);
  EXPECT_EQ(files(), (QStringList{"%2E%2E%2FEVIL_00_000.tmp", "AB%5F00_00_000.tmp", "ABC_00_000.tmp"}));
}

// A rule saved under a new name keeps its history there: the files and carets move, what the
// new name had goes, rules whose ids begin alike stay.
TEST_F(UndoTest, ARenamedRuleTakesItsSnapshotsAlong) {
  ASSERT_FALSE(undo.save("AB", 0, "opened", 3));
  ASSERT_FALSE(undo.save("AB", 0, "cut", 2));
  ASSERT_FALSE(undo.save("AB", 3, "part A", 1));
  ASSERT_FALSE(undo.save("ABC", 0, "other rule", 0));
  ASSERT_FALSE(undo.save("AB_SA", 0, "stale", 0));
  EXPECT_EQ(undo.renameRule("AB", "ab_sa"), QStringList());
  // The ids are stored in upper case, and stale has been replaced by the moved snapshots, which
  // keep their part and running numbers.
  EXPECT_EQ(files(), (QStringList{"AB%5FSA_00_000.tmp", "AB%5FSA_00_001.tmp", "AB%5FSA_03_000.tmp", "ABC_00_000.tmp"}));
  const auto newest = undo.restore("AB_SA", 0);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->text, QStringLiteral("cut"));
  EXPECT_EQ(newest->caret, 2);
  EXPECT_EQ(undo.restore("AB_SA", 0)->text, QStringLiteral("opened"));
  EXPECT_FALSE(undo.restore("AB", 0));
  // Had the files of the new name been cleared first here, the rule would have lost its own
  // history.
  EXPECT_EQ(undo.renameRule("AB_SA", "ab_sa"), QStringList());  // the same files: nothing changes
  EXPECT_EQ(undo.list("AB_SA", 3), QStringList{"AB%5FSA_03_000.tmp"});
}

TEST_F(UndoTest, DeleteAllLeavesOtherFiles) {
  ASSERT_FALSE(undo.save("R", 0, "t", 0));
  // Has the same extension as a snapshot but not the form of its name, so deleting by extension
  // alone would remove it.
  QFile(folder + "/notes.tmp").open(QIODevice::WriteOnly);
  EXPECT_EQ(undo.deleteAll(), 0);
  EXPECT_EQ(files(), QStringList{"notes.tmp"});
}

TEST_F(UndoTest, AFailedWriteIsReported) {
  QFile(folder).open(QIODevice::WriteOnly);  // a file where the folder should be
  const std::optional<QString> error = undo.save("R", 0, "t", 0);
  ASSERT_TRUE(error);
  // The caller gets a text it can show, and a failed save leaves nothing to restore.
  EXPECT_FALSE(error->isEmpty());
  EXPECT_FALSE(undo.restore("R", 0));
}

}  // namespace
}  // namespace zelmo::language
