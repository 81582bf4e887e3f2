// MrvString and the growable arrays: sharing, copy on write, cutting, and growth in steps of 8.
#include "pelvar/mrv_string.h"

#include <gtest/gtest.h>

#include "pelvar/growable_arrays.h"

namespace pelvar {
namespace {

TEST(MrvString, CopiesShareOneRepresentationAndChangesMakeANewOne) {
  MrvString a(u"Tavrina");
  MrvString b = a;
  EXPECT_EQ(a.Repr(), b.Repr());
  EXPECT_EQ(a.Repr()->refcount(), 2);
  b.Append(u"\\Bin");
  EXPECT_NE(a.Repr(), b.Repr());
  EXPECT_EQ(a, MrvString(u"Tavrina"));
  EXPECT_EQ(b, MrvString(u"Tavrina\\Bin"));
  EXPECT_EQ(a.Repr()->refcount(), 1);
}

TEST(MrvString, EmptyResultsShareTheEmptyRepresentationWhichIsNeverFreed) {
  const int before = EmptyStringRepr().refcount();
  {
    MrvString built = MrvString::Concat(MrvString(), MrvString(u""));
    MrvString formatted;
    formatted.Format(u"%s", u"");
    MrvString cut = MrvString(u"abc").Left(-1);
    EXPECT_EQ(built.Repr(), &EmptyStringRepr());
    EXPECT_EQ(formatted.Repr(), &EmptyStringRepr());
    EXPECT_EQ(cut.Repr(), &EmptyStringRepr());
    MrvString copy = built;
    copy = cut;
  }
  EXPECT_GE(EmptyStringRepr().refcount(), before);
  EXPECT_EQ(EmptyStringRepr().text()[0], u'\0');
}

TEST(MrvString, LeftAndRightOfTheWholeTextShareIt) {
  const MrvString text(u"ACAD-8001:409");
  const MrvString left = text.Left(text.Length()), right = text.Right(100);
  EXPECT_EQ(left.Repr(), text.Repr());
  EXPECT_EQ(right.Repr(), text.Repr());
  EXPECT_EQ(text.Repr()->refcount(), 3);
  EXPECT_EQ(text.Left(4), MrvString(u"ACAD"));
  EXPECT_EQ(text.Right(3), MrvString(u"409"));
  EXPECT_TRUE(text.Right(-2).IsEmpty());
}

TEST(MrvString, CuttingRules) {
  const MrvString text(u"R17.2");
  EXPECT_EQ(text.Mid(1, 10), MrvString(u"17.2"));
  EXPECT_EQ(text.Mid(5, 0), MrvString());
  EXPECT_EQ(text.SubString(4), MrvString(u"2"));
  EXPECT_TRUE(text.SubString(5).IsEmpty());
  EXPECT_TRUE(text.SubString(-1, 2).IsEmpty());
  EXPECT_EQ(text.SubString(1, 2), MrvString(u"17"));
  EXPECT_EQ(text.SubString(3, 99), MrvString(u".2"));
}

TEST(MrvString, ReplaceCountsNonOverlappingOccurrences) {
  MrvString text(u"aaa");
  EXPECT_EQ(text.Replace(u"aa", u"b"), 1);
  EXPECT_EQ(text, MrvString(u"ba"));
  MrvString unchanged(u"abc");
  EXPECT_EQ(unchanged.Replace(u"", u"x"), 0);
  EXPECT_EQ(unchanged, MrvString(u"abc"));
  MrvString path(u"a\\b\\c\\");
  EXPECT_EQ(path.Replace(u"\\", u"/"), 3);
  EXPECT_EQ(path, MrvString(u"a/b/c/"));
  MrvString empty;
  EXPECT_EQ(empty.Replace(u"a", u"b"), 0);
}

TEST(MrvString, TrimRemovesOnlyTheCharactersOfTheSet) {
  MrvString text(u"\t\n Kelvian \n");
  EXPECT_EQ(MrvString(text).TrimLeft(), MrvString(u"Kelvian \n"));
  EXPECT_EQ(MrvString(text).TrimRight(), MrvString(u"\t\n Kelvian"));
  EXPECT_TRUE(MrvString(u"  ").TrimLeft().IsEmpty());
  EXPECT_EQ(MrvString(u"\rx").TrimLeft(), MrvString(u"\rx"));  // a carriage return is not in the set
  EXPECT_EQ(MrvString(u"xxaxx").TrimRight(u"x"), MrvString(u"xxa"));
}

TEST(MrvString, TokenizeGivesTheRunsBetweenSeparators) {
  StringArray parts;
  MrvString(u";;a;;b;").Tokenize(u";", parts);
  ASSERT_EQ(parts.Count(), 2);
  EXPECT_EQ(parts[0], MrvString(u"a"));
  EXPECT_EQ(parts[1], MrvString(u"b"));
  MrvString().Tokenize(u";", parts);
  EXPECT_EQ(parts.Count(), 0);
}

TEST(MrvString, FormatFollowsPrintfWithWideText) {
  MrvString text;
  text.Format(u"Error executeSQL in %s database. %d rows, %5.2f%%, [%-4s] %c", MrvString(u"MirelBase"), 12, 3.14159,
              u"ab", u'Ж');
  EXPECT_EQ(text, MrvString(u"Error executeSQL in MirelBase database. 12 rows,  3.14%, [ab  ] Ж"));
  text.FormatNarrow("%s=%u", "Language", 1049u);
  EXPECT_EQ(text, MrvString(u"Language=1049"));
}

TEST(MrvString, NarrowTextIsUtf8OrWindows1251) {
  EXPECT_EQ(MrvString().FromNarrow("Сталь"), MrvString(u"Сталь"));
  EXPECT_EQ(MrvString().FromNarrow("\xd1\xf2\xe0\xeb\xfc"), MrvString(u"Сталь"));
  EXPECT_TRUE(MrvString().FromNarrow(nullptr).IsEmpty());
  EXPECT_EQ(MrvString(u"Сталь").ToUtf8(), "Сталь");
}

TEST(GrowableArrays, GrowInStepsOfEightAndKeepTheBlockOnSmallShrinks) {
  PointerArray<int> pointers;
  int values[9] = {};
  for (int i = 0; i < 8; ++i) pointers.Add(&values[i]);
  EXPECT_EQ(pointers.Capacity(), 8);
  pointers.Add(&values[8]);
  EXPECT_EQ(pointers.Capacity(), 16);
  EXPECT_EQ(pointers[8], &values[8]);

  int* const* block = pointers.Block();
  pointers.SetCapacity(13);  // above three quarters of 16: the block stays
  EXPECT_EQ(pointers.Block(), block);
  EXPECT_EQ(pointers.Capacity(), 16);
  pointers.SetCapacity(12);
  EXPECT_EQ(pointers.Capacity(), 12);
  EXPECT_EQ(pointers.Count(), 9);
  EXPECT_EQ(pointers[0], &values[0]);
  pointers.SetCapacity(4);
  EXPECT_EQ(pointers.Count(), 4);
  pointers.SetCapacity(0);
  EXPECT_EQ(pointers.Count(), 0);
  EXPECT_EQ(pointers.Block(), nullptr);
}

TEST(GrowableArrays, StringArraySharesItsStringsAndFillsGapsWithEmptyOnes) {
  StringArray strings;
  const MrvString value(u"MirelRules");
  strings.SetAt(10, value);
  EXPECT_EQ(strings.Count(), 11);
  EXPECT_EQ(strings.Capacity(), 16);
  EXPECT_TRUE(strings[3].IsEmpty());
  EXPECT_EQ(strings[10].Repr(), value.Repr());
  StringArray copy = strings;
  EXPECT_EQ(copy[10].Repr(), value.Repr());
  EXPECT_EQ(value.Repr()->refcount(), 3);
  strings.Free();
  copy.SetCapacity(0);
  EXPECT_EQ(value.Repr()->refcount(), 1);

  CharArray chars;
  for (char16_t c : std::u16string_view(u"KelvianSteel")) chars.Add(c);
  EXPECT_EQ(MrvString::FromCharRange(chars, 7, 11), MrvString(u"Steel"));
  EXPECT_TRUE(MrvString::FromCharRange(chars, 5, 4).IsEmpty());
  EXPECT_TRUE(MrvString::FromCharRange(chars, 0, 12).IsEmpty());
}

}  // namespace
}  // namespace pelvar
