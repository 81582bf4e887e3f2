// Rule comparison as a table: pairs of parts -> aligned rows with their marks.
#include "zelmo/language/rule_compare.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language::compare {
namespace {

// Rows written "left mark right" joined by "|"; an empty side is "_".
QString show(const AlignedPart& part) {
  QStringList rows;
  // Left, right and marks are parallel lists: the loop runs over marks and reads both sides at the
  // same index, so a side shorter than marks would be read past its end.
  for (qsizetype i = 0; i < part.marks.size(); ++i) {
    const QString l = part.left[i].isEmpty() ? "_" : part.left[i];
    const QString r = part.right[i].isEmpty() ? "_" : part.right[i];
    rows.append(l + " " + markText(part.marks[i]) + " " + r);
  }
  return rows.join(u'|');
}

struct AlignCase {
  const char* name;
  QStringList left, right;
  const char* rows;
};

class AlignTable : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTable, MarksTheRows) {
  EXPECT_EQ(show(alignLines(GetParam().left, GetParam().right)), QString::fromUtf8(GetParam().rows));
}

// In MovedLineDoesNotCross, left m a b meets right a b m. Matched lines may not cross, so only m
// is paired, and a and b each appear twice: once as right-only rows before it and once as
// left-only rows after it. A changed line shares one row, while the surplus line gets a row with
// an empty side.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AlignTable,
    ::testing::Values(AlignCase{"OnlyLeft", {"a", "b", "c"}, {"a", "c"}, "a = a|b -> _|c = c"},
                      AlignCase{"OnlyRight", {"a", "c"}, {"a", "b", "c"}, "a = a|_ <- b|c = c"},
                      AlignCase{"LeftAhead", {"x", "y"}, {"y"}, "x -> _|y = y"},
                      AlignCase{"Changed", {"a"}, {"b", "c"}, "a <> b|_ <- c"},
                      AlignCase{"MovedLineDoesNotCross", {"m", "a", "b"}, {"a", "b", "m"}, "_ <- a|_ <- b|m = m|a -> _|b -> _"},
                      AlignCase{"BothEmpty", {}, {}, ""},
                      AlignCase{"CaseCounts", {"fA"}, {"fa"}, "fA <> fa"}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST(CompareRules, SplitsByMarkersAndTellsWhetherAllIsEqual) {
  // A complete rule gives ten parts although only three markers are stored. P is index 0 and NF
  // index 9, so changing element 5, the line after the NF marker, shows up in parts[9] alone.
  const QStringList stored = {"--part P--", "i1 fA", "--part Q--", "p1", "--part NF--", "fX"};
  QStringList edited = stored;
  edited[5] = "fY";
  EXPECT_TRUE(compareRules(stored, stored, RuleKind::Complete).allEqual());
  const Comparison c = compareRules(stored, edited, RuleKind::Complete);
  EXPECT_FALSE(c.allEqual());
  ASSERT_EQ(c.parts.size(), 10);
  EXPECT_TRUE(c.parts[0].allEqual());
  EXPECT_EQ(show(c.parts[9]), QStringLiteral("fX <> fY"));
  // A sub rule compares its P lines only.
  const Comparison sub = compareRules(stored, edited, RuleKind::Sub);
  // The edited line belongs to NF, so the sub rule still counts as equal.
  ASSERT_EQ(sub.parts.size(), 1);
  EXPECT_TRUE(sub.allEqual());
}

TEST(SplitParts, LinesBeforeTheFirstMarkerAndUnknownMarkers) {
  const QList<QStringList> parts =
      splitParts({"stray", "--part Q--", "q1", "--part ZZZ--", "q2", "--part Convert--", "c1"}, RuleKind::Complete);
  // The unknown ZZZ marker neither ends part Q nor is kept as a line, so q2 follows q1. The stray
  // line does not land in the first part.
  EXPECT_EQ(parts[1], (QStringList{"q1", "q2"}));
  EXPECT_EQ(parts[8], QStringList{"c1"});
  EXPECT_TRUE(parts[0].isEmpty());
}

}  // namespace
}  // namespace zelmo::language::compare
