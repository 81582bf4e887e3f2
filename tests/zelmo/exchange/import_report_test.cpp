// The box texts of an import's failures, counted and grouped by reason with the first few
// named, and of an import a database stopped.
#include "zelmo/exchange/import_report.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

// Compares the texts of importFailureReport and importStoppedReport with the exact wording
// expected, without a file or database. A failure goes in as "name: reason", and the report
// gathers the names that share a reason into one line. rulesFailing makes count such failures for
// one reason, numbered from first, so that a test can pass the limits on names and reasons and
// still keep its ids distinct.
QStringList rulesFailing(int count, const QString& why, int first = 0) {
  QStringList failures;
  for (int i = first; i < first + count; ++i) failures.append(QStringLiteral("R%1: %2").arg(i).arg(why));
  return failures;
}

TEST(ImportReportTest, FailuresAreCountedAndGroupedByReason) {
  const QString header = QStringLiteral("%1 items were not imported; nothing was stored for them:");
  // Five names are shown for a reason and the others counted: 300 failures give R0 to R4 and 295
  // more. A name of 100 characters is cut to 59 and an ellipsis. A failure without a name adds to
  // the total, but its line is the reason alone.
  const struct {
    const char* what;
    QStringList failures;
    QStringList lines;
  } cases[] = {
      {"none", {}, {}},
      {"one",
       {"StiffenerTypes: no such table"},
       {"1 item was not imported; nothing was stored for it:", "StiffenerTypes: no such table."}},
      {"hundreds for one reason",
       rulesFailing(300, "the rule has no category in the file"),
       {header.arg(300), "R0, R1, R2, R3, R4 and 295 more: the rule has no category in the file."}},
      {"reasons in the order they came, unnamed failures counted",
       rulesFailing(2, "locked") + QStringList{"the disk is full", "StiffenerTypes: locked", "the disk is full"},
       {header.arg(5), "R0, R1, StiffenerTypes: locked.", "the disk is full."}},
      {"a reason that is a sentence already, told once with one full stop",
       {"R0: it holds a value longer than 16 MB.", "R1: it holds a value longer than 16 MB"},
       {header.arg(2), "R0, R1: it holds a value longer than 16 MB."}},
      {"a long name cut",
       {QString(100, 'T') + ": refused"},
       {"1 item was not imported; nothing was stored for it:", QString(59, 'T') + QChar(0x2026) + ": refused."}},
  };
  // Lines are joined by CR LF with none at the end, so no failures give an empty text.
  for (const auto& c : cases) EXPECT_EQ(importFailureReport(c.failures), c.lines.join("\r\n")) << c.what;

  // Beyond eight reasons the rest are counted only: the box stays a few lines high.
  QStringList many;
  // Starting at reason * 15 keeps the ids apart: reason 7 begins at R105, and 20 reasons make 300
  // failures.
  for (int reason = 0; reason < 20; ++reason) many += rulesFailing(15, QStringLiteral("reason %1").arg(reason), reason * 15);
  const QStringList lines = importFailureReport(many).split("\r\n");
  // One header, eight reasons and the line for the rest.
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[0], header.arg(300));
  EXPECT_EQ(lines[8], "R105, R106, R107, R108, R109 and 10 more: reason 7.");
  // 20 reasons less the 8 shown leave 12, of 15 failures each: 180.
  EXPECT_EQ(lines[9], "180 more for 12 other reasons.");
}

// An import a database stopped: its cause ends with one full stop before what it means.
TEST(ImportReportTest, AStoppedImportEndsItsCauseBeforeTheNextSentence) {
  const QString after = QStringLiteral("\r\nNothing from there on was imported: of the tables, dialog texts, categories and rules "
                                       "(imported in this order), those after it were left as they were.");
  // The first refusal lacks a full stop and the second has one; both must end with exactly one.
  // The colon inside a refusal does not split it, as it would in a failure line.
  const struct {
    const char* refusal;
    const char* told;
  } cases[] = {
      {"cannot write to database R.mdb: it is in use by another program",
       "The import stopped: cannot write to database R.mdb: it is in use by another program."},
      {"cannot open database R.mdb: it is damaged (a page is twice in use).",
       "The import stopped: cannot open database R.mdb: it is damaged (a page is twice in use)."},
  };
  for (const auto& c : cases) EXPECT_EQ(importStoppedReport(c.refusal), c.told + after) << c.refusal;
}

}  // namespace
}  // namespace zelmo::exchange
