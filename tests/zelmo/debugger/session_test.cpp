// The debugger's listing and run control: the rows a rule gives, stepping through them with
// the user's answers, break marks, steps back and cancel.
#include "tests/zelmo/debugger/debugger_fixture.h"
#include "zelmo/debugger/token_check.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelmo::debugger::testing {
namespace {

QStringList texts(const QList<ListingRow>& rows, bool withStatus = false) {
  QStringList out;
  for (const ListingRow& r : rows) out.append(withStatus ? r.text + " [" + r.status + "]" : r.text);
  return out;
}

TEST(DebugListing, NestsCalledRulesAndIndents) {
  DebuggerFixture f;
  f.addComplete("J", "sSubA fmrvsub1 rBreak SSubA fMRVSUB1", "p1001 i1");
  f.addSub("SubA", "i3 sSubB fMRVSUB1");
  f.addSub("SubB", "fAIDOUBLE");
  f.session->start(0, ActiveWindow::CompleteRule, "J");
  EXPECT_EQ(texts(f.session->listing(), true),
            (QStringList{"**** Start Com Rule ** J ** []",
                         "    ** Start Q part ** []",
                         "        p1001 [OK]",
                         "        i1 [OK]",
                         "    ** End Q part ** []",
                         "    ** Start P part ** []",
                         "        sSubA [OK]",
                         "        fmrvsub1 [OK]",
                         "        **** Start Sub Rule ** SubA ** []",
                         "                i3 [OK]",
                         "                sSubB [OK]",
                         "                fMRVSUB1 [OK]",
                         "                **** Start Sub Rule ** SubB ** []",
                         "                        fAIDOUBLE [OK]",
                         "                **** End Sub Rule ** SubB ** []",
                         "        **** End Sub Rule ** SubA ** []",
                         "        rBreak [OK]",
                         "        SSubA [Error]",
                         "        fMRVSUB1 [Error]",
                         "    ** End P part ** []",
                         "**** End Com Rule ** J ** []"}));
  EXPECT_EQ(f.session->listing()[16].mark, ">");
  EXPECT_TRUE(f.ui.boxes.isEmpty());
}

TEST(DebugListing, RecursiveCallIsNotExpandedAgain) {
  DebuggerFixture f;
  f.addComplete("J", "sLoop fMRVSUB1 sLoop fMRVSUB1");
  f.addSub("Loop", "i1 sInner fMRVSUB1");
  f.addSub("Inner", "sLoop fMRVSUB1");
  f.session->start(0, ActiveWindow::CompleteRule, "J");
  const QStringList rows = texts(f.session->listing(), true);
  EXPECT_EQ(rows.filter("fMRVSUB1 [Error]").size(), 2);  // one per expansion of Loop
  EXPECT_EQ(rows.filter("Start Sub Rule ** Loop").size(), 2);
  EXPECT_EQ(f.ui.boxes, QStringList{"E:MT3 Loop calls itself: the call is not expanded again !"});
}

TEST(DebugListing, TpgListsTheRulesPartPNested) {
  DebuggerFixture f;
  f.addComplete("J", "i5", "", "fAIDOUBLE");
  f.session->start(2, ActiveWindow::CompleteRule, "J");
  EXPECT_EQ(texts(f.session->listing()),
            (QStringList{"**** Start Com Rule ** J **", "    ** Start TPG part **", "        fAIDOUBLE",
                         "    ** End TPG part **", "        **** Start Com Rule ** J **",
                         "            ** Start P part **", "                i5", "            ** End P part **",
                         "        **** End Com Rule ** J **",
                         "**** End Com Rule ** J **"}));
  // The first token of TPG finds the symbolic row number.
  f.session->step();
  f.session->step();
  f.session->step();
  EXPECT_EQ(f.statements(), "Integer:Order of row in table|Integer:Order of row in table");
}

TEST(DebugListing, UnknownRuleIsReported) {
  DebuggerFixture f;
  f.addComplete("J", "sGone fMRVSUB1");
  f.rules.rules.insert("Gone", {});  // known to the rule base, but cannot be opened
  f.rules.rules.remove("Gone");
  f.session->start(0, ActiveWindow::CompleteRule, "J");
  EXPECT_EQ(f.session->listing()[3].status, "Error");
}

// One step after the other: (answer to give, statement stack after the step, current row).
TEST(DebugSession, StepsThroughBranchesAndSubRules) {
  DebuggerFixture f;
  f.addComplete("J", "sSub fMRVSUB1 fQGCOUNT fCT_IF i1 fCT_ELSE i2 fCT_ENDIF i0 fCT_IF i3 fCT_ELSE i4 fCT_ENDIF");
  f.addSub("Sub", "d5. fAIDOUBLE");
  f.session->start(0, ActiveWindow::CompleteRule, "J");
  f.ui.branches = {false};
  struct Expected {
    int row;
    QString statements;
  };
  const std::vector<Expected> steps = {
      {2, ""},                                   // start marker, part marker
      {3, "String:Sub"},
      {4, ""},                                   // fMRVSUB1 drops the name
      {5, ""},                                   // Start Sub Rule
      {6, "Double:5."},
      {7, "Double:5.|Double:5."},
      {8, "Double:5.|Double:5."},                // End Sub Rule
      {9, "Integer:count of plates|Double:5.|Double:5."},
      {12, "Double:5.|Double:5."},               // IF asked: false, goes on after the ELSE
      {13, "IntegerR:2|Double:5.|Double:5."},
      {14, "IntegerR:2|Double:5.|Double:5."},    // ENDIF
      {15, "IntegerR:0|IntegerR:2|Double:5.|Double:5."},
      {18, "IntegerR:2|Double:5.|Double:5."},    // literal 0: the ELSE branch without asking
      {19, "IntegerR:4|IntegerR:2|Double:5.|Double:5."},
  };
  f.session->step();
  for (const Expected& e : steps) {
    f.session->step();
    EXPECT_EQ(f.session->currentRow(), e.row) << e.statements.toStdString();
    EXPECT_EQ(f.statements(), e.statements);
  }
  EXPECT_EQ(f.ui.questions, QStringList{"IF 9/11"});
  for (int k = 0; k < 3; ++k) f.session->step();
  EXPECT_TRUE(f.ui.boxes.endsWith("I:MT42"));
  EXPECT_TRUE(f.ui.boxes.filter("E:").isEmpty()) << f.ui.boxes.join(';').toStdString();

  // Back again: the stacks of each earlier step come back; the variables would not.
  for (int k = 0; k < 3; ++k) f.session->stepBack();
  EXPECT_EQ(f.session->currentRow(), 19);
  EXPECT_EQ(f.statements(), "IntegerR:4|IntegerR:2|Double:5.|Double:5.");
  f.session->stepBack();
  EXPECT_EQ(f.session->currentRow(), 18);
  EXPECT_EQ(f.statements(), "IntegerR:2|Double:5.|Double:5.");
}

TEST(DebugSession, FailingRowIsUndoneAndTriedAgain) {
  DebuggerFixture f;
  f.startP("i1 i2 fBAD i3");
  f.session->tenSteps();
  EXPECT_EQ(f.session->currentRow(), 4);
  EXPECT_EQ(f.statements(), "IntegerR:2|IntegerR:1");
  EXPECT_EQ(f.ui.boxes, (QStringList{"E:MT64\nMT65\nMT66", "E:MT44"}));
  f.ui.boxes.clear();
  f.session->step();  // re-armed: the row fails again
  EXPECT_EQ(f.ui.boxes, QStringList{"E:MT64\nMT65\nMT66"});
  EXPECT_EQ(f.session->currentRow(), 4);
}

// The listing's own check looks a prompt up: a number without a prompt is a syntax error that
// stops the run, as the editors mark it.
TEST(DebugSession, APromptWithoutARowInThePromptTableStopsTheRun) {
  DebuggerFixture f;
  f.session = std::make_unique<DebugSession>(DebugSession::Services{
      f.ui, messageText, *f.host, f.rules, [&f](const QString& token) { return isListedTokenValid(token, *f.host); },
      [] { return 4; },
      [&f] { return loadSignatures([&f](const QString& name) { return f.connectionStrings.value(name); }); }});
  f.startP("p1001 p4242 i3");
  f.session->tenSteps();
  EXPECT_EQ(f.statements(), "Prompt:**Plate thickness**");
  EXPECT_EQ(f.ui.boxes, (QStringList{"E:MT64\nMT65\nMT66", "E:MT44"}));
  EXPECT_TRUE(isListedTokenValid("c5", *f.host));
  EXPECT_FALSE(isListedTokenValid("pX", *f.host));
}

// A step takes the row without its indentation: the blank a quoted string keeps after its
// closing quote stays in the value.
TEST(DebugSession, AStepKeepsAStringsTrailingBlank) {
  DebuggerFixture f;
  f.runP("s\"two words\" i1");
  EXPECT_EQ(f.statements(), "IntegerR:1|String:\"two words\" ");
}

TEST(DebugSession, MarksStopTheRunAndTheWayBack) {
  DebuggerFixture f;
  f.startP("i1 rBreak i2 i3 i4 i5");
  f.session->runToMark();
  EXPECT_EQ(f.session->currentRow(), 3);  // rBreak
  f.session->toggleMark(6);               // on i4
  f.session->runToMark();                 // moves past the mark it starts on
  EXPECT_EQ(f.session->currentRow(), 6);
  EXPECT_EQ(f.statements(), "IntegerR:3|IntegerR:2|IntegerR:1");
  f.session->backToMark();
  EXPECT_EQ(f.session->currentRow(), 3);
  EXPECT_EQ(f.statements(), "IntegerR:1");
  f.session->backToMark();  // no mark above: back to the second row, then refused
  EXPECT_EQ(f.session->currentRow(), 1);
  EXPECT_FALSE(f.session->running());
  f.session->runToMark();
  EXPECT_EQ(f.session->currentRow(), 3);
  f.session->runToMark();
  f.session->runToMark();  // no further mark: to the end
  EXPECT_TRUE(f.ui.boxes.endsWith("I:MT42"));
  EXPECT_EQ(f.statements(), "IntegerR:5|IntegerR:4|IntegerR:3|IntegerR:2|IntegerR:1");
}

TEST(DebugSession, EndOfQDropsPromptsAndTpqDropsObjects) {
  DebuggerFixture f;
  f.addComplete("J", "i9", "p1001 c5 fSPBEAM p1001 sA");
  f.session->start(0, ActiveWindow::CompleteRule, "J");
  for (int k = 0; k < 9; ++k) f.session->step();
  EXPECT_EQ(f.statements(), "String:A|ZS Object:Copy ( Plate ){Plate}|ZS Object:Part ( Plate ){Plate}");
  // In mode TPQ the end of Q drops the objects and keeps the prompts; a step back brings them back.
  RuleText& rule = f.rules.rules["J"];
  rule.tpq = "i1";
  f.session->start(1, ActiveWindow::CompleteRule, "J");
  for (int k = 0; k < 8; ++k) f.session->step();
  const QString before = f.statements();
  f.session->step();
  EXPECT_EQ(f.statements(), "String:A|Prompt:**Plate thickness**|Prompt:**Plate thickness**");
  f.session->stepBack();
  EXPECT_EQ(f.statements(), before);
}

TEST(DebugSession, VariablesSurviveAStepBack) {
  DebuggerFixture f;
  f.startP("i7 sW fAISETVAR sW fAIGETVAR");
  for (int k = 0; k < 5; ++k) f.session->step();
  f.session->stepBack();
  f.session->stepBack();
  f.session->tenSteps();
  EXPECT_EQ(f.session->engine().variables.size(), 2u);
  EXPECT_EQ(f.statements(), "IntegerR:7");
}

TEST(DebugSession, RefusedStartLeavesNothingToStep) {
  DebuggerFixture f;
  f.startP("i1 i2");
  f.session->step();
  f.session->step();
  f.session->start(0, ActiveWindow::Other);
  EXPECT_TRUE(f.session->listing().isEmpty());
  EXPECT_EQ(f.ui.boxes, QStringList{"E:MT45\nMT46"});
  f.session->step();
  EXPECT_EQ(f.ui.boxes.last(), "E:MT44");
}

TEST(DebugSession, CancelledBranchQuestionStopsTheRun) {
  DebuggerFixture f;
  f.startP("fQGCOUNT fCT_IF i1 fCT_ENDIF");
  f.ui.branches = {std::nullopt};
  f.session->tenSteps();
  EXPECT_FALSE(f.session->running());
  EXPECT_EQ(f.session->currentRow(), 3);
  EXPECT_EQ(f.statements(), "Integer:count of plates");
}

TEST(DebugSession, IfWithoutEndifOrNumber) {
  DebuggerFixture f;
  f.startP("i1 fCT_IF i2");
  f.session->tenSteps();
  EXPECT_EQ(f.ui.boxes.first(), "E:MT68\nMT69");
  f.ui.boxes.clear();
  f.startP("sA fCT_IF fCT_ENDIF");
  f.session->tenSteps();
  EXPECT_EQ(f.ui.boxes.first(), "E:MT70\nMT69");
}

TEST(DebugSession, CancelEmptiesTheListing) {
  DebuggerFixture f;
  f.startP("i1");
  f.session->step();
  f.session->cancel();
  EXPECT_TRUE(f.session->listing().isEmpty());
  EXPECT_FALSE(f.session->running());
}

}  // namespace
}  // namespace zelmo::debugger::testing
