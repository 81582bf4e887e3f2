// The scans of an export: called sub-rules, prompt and caption numbers, table references.
#include "zelmo/exchange/reference_collection.h"
#include "zelmo/exchange/exchange_file.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

ExportRecord rule(const QString& id, const QString& p, const QString& q = {}) {
  ExportRecord r;
  r.setText(ExportRecord::JointId, id);
  r.setPart(0, p);
  r.setPart(1, q);
  return r;
}

QStringList ids(const QList<ExportRecord>& records) {
  QStringList out;
  for (const ExportRecord& r : records) out.append(r.jointId());
  return out;
}

TEST(CalledSubRules, FindsBothCallFormsInScanOrder) {
  ExportRecord r = rule("R", "sA fMRVSUB1 i1 fAIDOUBLE fCREATESUBJOINT sB i2 fX sC fmrvsub1");
  r.setPart(5, "sT fMRVSUB1");  // TPQ comes before Q in the scan
  r.setPart(1, "p1 sQ fMRVSUB1");
  EXPECT_EQ(calledSubRules(r), (QStringList{"A", "B", "T", "Q"}));
}

TEST(CalledSubRules, FollowTheRowsOfThePartSplit) {
  // A call ends its row: the name before it must share that row, the name after it opens the next.
  const struct {
    QString p;
    QStringList called;
  } cases[] = {
      {"fX fMRVSUB1 rNote fMRVSUB1 FCT_IF fMRVSUB1", {}},  // the token before ends a row of its own
      {"fCREATESUBJOINT\r\n\tsNext", {"Next"}},
      {"s\"two\r\nlines\" fMRVSUB1", {"\"two  lines\""}},  // line breaks in a quoted name read as blanks
      {"\vfCREATESUBJOINT sB", {"B"}},                      // white space at the ends is trimmed away
      {"i1 \vfCREATESUBJOINT sB", {}},                       // inside, it hides the call from the row rules
      {"sA \vfMRVSUB1 rNote", {"A"}},                        // ... which still ends the row before a comment
  };
  for (const auto& c : cases) EXPECT_EQ(calledSubRules(rule("R", c.p)), c.called) << c.p.toStdString();
}

TEST(FollowSubRules, ClosesOverCallsOnceEachAndEndsOnCycles) {
  const QHash<QString, ExportRecord> base = {
      {"suba", rule("SubA", "sSubB fMRVSUB1 sSubA fMRVSUB1")},
      {"subb", rule("SubB", "sSubA fMRVSUB1 sRoot fMRVSUB1")},
      {"root", rule("Root", "sSubA fMRVSUB1", "i1")},
  };
  QList<ExportRecord> records{base["root"]};
  records[0].setPart(0, records[0].part(0) + " sSUBA fMRVSUB1 sNowhere fMRVSUB1");
  int lookups = 0;
  followSubRules(records, [&](const QString& id) -> std::optional<ExportRecord> {
    ++lookups;
    if (!base.contains(id.toLower())) return std::nullopt;
    return base[id.toLower()];
  });
  EXPECT_EQ(ids(records), (QStringList{"Root", "SubA", "SubB"}));
  EXPECT_EQ(lookups, 3);  // SubA, Nowhere, SubB: a name once in the list is never looked up
}

TEST(MessageReferences, PromptsAndCaptionsOnceEachAboveZero) {
  ExportRecord r = rule("R", "p07 fAIGETVAR pX fA", "p7 i1");
  r.setPart(3, "i-1 i1 i1 i20 i100 i1200 i0 sNone i5 i1 i1 i20 i100 i1200 i1 sNone i6 i1 sNone");
  r.setPart(2, "i0 i12 i-1 i12");
  r.setPart(4, "p9");  // T counts
  EXPECT_EQ(messageReferences({r}), (QStringList{"p7", "p9", "i5", "i12"}));
}

TEST(TableReferences, TableFunctionsComboAndSqlItems) {
  ExportRecord r = rule("R", "sBolts fATGETROW sNuts fATNOTLISTED i1 fATGETROW");
  r.setPart(3,
      "i1 i1 i1 i20 i100 i1200 i2 sNONE "
      "i2 i1 i1 i20 i100 i1200 i2 snone "
      "i3 i1 i1 i20 i100 i1200 i2 sMirelBase.Steel "
      "i4 i1 i1 i20 i100 i1200 i15 s\"[DS.Tab;x;Tab.Col FROM T2]\" "
      "i5 i1 i1 i20 i100 i1200 i2 sbolts");
  EXPECT_EQ(tableReferences({r}, {"ATGETROW"}), (QStringList{"Bolts", "MirelBase.Steel", "Tab", "T2"}));
}

// Step by step over all records: every record's table functions come before the first dialog
// item source, so the spelling a later rule's function writes stays.
TEST(TableReferences, EachStepOverAllRecordsInTurn) {
  ExportRecord first = rule("First", "i1");
  first.setPart(3, "i1 i1 i1 i20 i100 i1200 i2 sBOLTS i2 i1 i1 i20 i100 i1200 i2 sNuts");
  const ExportRecord second = rule("Second", "sBolts fATGETROW");
  EXPECT_EQ(tableReferences({first, second}, {"ATGETROW"}), (QStringList{"Bolts", "Nuts"}));
}

TEST(MessageReferences, EachStepOverAllRecordsInTurn) {
  ExportRecord first = rule("First", "i1");
  first.setPart(2, "i12");
  const ExportRecord second = rule("Second", "p7");
  EXPECT_EQ(messageReferences({first, second}), (QStringList{"p7", "i12"}));
}

TEST(ParseSqlTableNames, Forms) {
  const struct {
    QString token;
    QStringList names;
  } cases[] = {
      {"s\"[DS.Tab;x;Tab.Col FROM T2]\"", {"Tab", "Tab", "T2"}},
      {"S\"[Tab;Name;select Name from (Bolts)]\"", {"Tab", "Bolts"}},
      {"s\"[A.B.C;x;select a from T]\"", {"T"}},
      {"s\"[DS.Tab;x]\"", {}},
      {"s\"[DS.Tab;x;y;select a from T]\"", {}},
      {"s[DS.Tab;x;select a from T]\"", {}},
      {"s\"[DS.Tab;x;select a from T]", {}},
      {"s\"[;x;single]\"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSqlTableNames(c.token), c.names) << c.token.toStdString();
}

TEST(ConvertFunctionNames, DropsOneLetterPerOccurrenceAfterABlank) {
  const struct {
    QString in, out;
  } cases[] = {
      {"x fAAB y", "x fAB y"}, {"x fCCD", "x fCD"}, {"fAAX", "fAX"}, {"fAAA", "fAA"},
      {"x\tfAAB", "x\tfAAB"},  {"x\r\nfAAB", "x\r\nfAAB"}, {"fAAfAA fAA", "fAfAA fA"},
  };
  for (const auto& c : cases) EXPECT_EQ(convertFunctionNames(c.in), c.out) << c.in.toStdString();
  EXPECT_TRUE(convertFunctionNames("").isNull());
}

}  // namespace
}  // namespace zelmo::exchange
