// The stored one-line form of parts and the rewrite of doubled function letters.
#include "zelmo/rulebase/stored_form.h"
#include "zelmo/language/function_names.h"

#include <gtest/gtest.h>

namespace zelmo::rulebase {
namespace {

TEST(StoredForm, OneLineWithOneBlankBetweenTokens) {
  struct Case {
    const char* text;
    const char* part;
    const char* stored;
  } cases[] = {
      {"", "P", ""},
      {"   \r\n  ", "P", ""},
      {"i1   i2\r\nfA", "P", "i1 i2 fA"},
      {"p1\ti1 fA\r\np2 i2 fA", "Q", "p1 i1 fA p2 i2 fA"},
      {"sBeam rNote fMRVSUB1", "P", "sBeam rNote fMRVSUB1"},  // comments are kept
      // A quoted string keeps its inner blanks and gains none.
      {"i1 s\"two words\" i0 i3", "Q", "i1 s\"two words\" i0 i3"},
      {"  i1\r\n  s\"two words\"\r\n  i0", "Q", "i1 s\"two words\" i0"},
      {"s\"a  b\" fMRVSUB1", "P", "s\"a  b\" fMRVSUB1"},
      {"i1 s\"a b", "P", "i1 s\"a b"},  // unterminated: to the end
      // A lone LF or CR stands between tokens as a CR LF pair does.
      {"d1.\nd2.", "Q", "d1. d2."},
      {"i5\ri6", "NF", "i5 i6"},
      {"i1\n\ri2\r\n\ni3", "P", "i1 i2 i3"},
  };
  for (const Case& c : cases) {
    const StoredPart stored = storedPartForm(QString::fromUtf8(c.text), QString::fromUtf8(c.part));
    EXPECT_TRUE(stored.fits()) << c.text;
    EXPECT_EQ(stored.text, QString::fromUtf8(c.stored)) << c.text;
    EXPECT_FALSE(stored.text.contains(u'\n'));
  }
}

TEST(StoredForm, AtMost32768CharactersCountingTheBlankAfterEveryToken) {
  const QString fits = u's' + QString(kMaxStoredPartLength - 2, u'x');  // with its blank: 32768
  EXPECT_TRUE(storedPartForm(fits, "P").fits());
  EXPECT_EQ(storedPartForm(fits, "P").text, fits);
  const StoredPart over = storedPartForm(fits + u'x', "P");
  EXPECT_FALSE(over.fits());
  EXPECT_EQ(over.rowsLeftOver, 1);
  EXPECT_TRUE(over.text.isEmpty());
}

TEST(TokenRewrite, DoubledFunctionLettersAfterABlankOrAtTheStart) {
  struct Case {
    const char* part;
    const char* stored;
  } cases[] = {
      {"fAAIDOUBLE", "fAIDOUBLE"},
      {"i1 fAAX fCCY", "i1 fAX fCY"},
      {"sfAAX", "sfAAX"},           // inside a longer token: unchanged
      {"i1 faaX fAX", "i1 faaX fAX"},  // case counts
      {"fCC", "fC"},
  };
  for (const Case& c : cases) EXPECT_EQ(language::storedFunctionNames(c.part), QString::fromUtf8(c.stored)) << c.part;
}

}  // namespace
}  // namespace zelmo::rulebase
