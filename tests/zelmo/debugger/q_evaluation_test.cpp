// Evaluating part Q for the dialog-page check: what Q leaves on the StatementStack, how a bad
// token or a failing function stops it, and that a paused debug run is left as it was.
#include "zelmo/debugger/q_evaluation.h"

#include "tests/support/qt_printers.h"
#include "tests/zelmo/debugger/debugger_fixture.h"

#include <gtest/gtest.h>

namespace zelmo::debugger::testing {
namespace {

// Counts the stack notices, so the views' refresh after the evaluation can be seen.
class CountingUi : public ScriptedUi {
 public:
  void stacksChanged() override { ++stackNotices; }
  int stackNotices = 0;
};

struct QFixture : DebuggerFixture {
  QEvaluation evaluate(const QString& q) {
    const ConnectionStringLookup lookup = [this](const QString& name) { return connectionStrings.value(name); };
    return evaluatePartQ(session->engine(), language::formating::splitPart(q, "Q", true), loadSignatures(lookup),
                         tokenValid);
  }
};

QString describe(const std::vector<StackRow>& topFirst) { return testing::describe(Stack::fromRows(topFirst)); }

struct QCase {
  const char* name;
  const char* q;
  bool ranThrough;
  const char* statement;  // top first
  QStringList boxes;
};

class PartQ : public ::testing::TestWithParam<QCase> {};

TEST_P(PartQ, LeavesItsValues) {
  const QCase& c = GetParam();
  QFixture f;
  const QEvaluation run = f.evaluate(QString::fromUtf8(c.q));
  EXPECT_EQ(run.ranThrough, c.ranThrough);
  EXPECT_EQ(describe(run.statement), QString::fromUtf8(c.statement));
  EXPECT_EQ(f.ui.boxes, c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Debugger, PartQ,
    ::testing::Values(
        // Prompts go at the end of Q; comments and line breaks change nothing.
        QCase{"literals", "p1001 i1 sS235\r\nd12.5 rEnd_of_values s\"two words\" c5", true,
              "Class:Plate|String:\"two words\"|Double:12.5|String:S235|IntegerR:1", {}},
        QCase{"functionsPushValues", "p1001 d15. c5 fAIDOUBLE p1003 i4 fAIDOUBLE", true,
              "IntegerR:4|IntegerR:4|Class:Plate|Class:Plate|Double:15.", {}},
        QCase{"emptyQ", "", true, "", {}},
        // The stack as the stopping row left it; the end of Q was not reached, so prompts stay.
        QCase{"badTokenStops", "p1001 i1 fBAD i2", false, "IntegerR:1|Prompt:**Plate thickness**", {"E:MT64\nMT67"}},
        QCase{"failingFunctionStops", "i1 fAISWITCH i2", false, "IntegerR:1", {"E:SV switch"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A paused run keeps its stacks, table, key, variables, run flag and current row; its next
// steps give what they would have given without the check between them.
TEST(PartQ, LeavesAPausedRunAsItWas) {
  const QString p = "i5 sW fAISETVAR sBolts fATSETTABLE fQGCOUNT fATSETKEY c5 fSPBEAM fCRPLATE i9 i8 fAISWITCH";
  QString undisturbed;
  {
    QFixture f;
    undisturbed = f.runP(p);
  }
  QFixture f;
  CountingUi ui;
  f.session = std::make_unique<DebugSession>(DebugSession::Services{
      ui, messageText, *f.host, f.rules, tokenValid, [] { return 4; },
      [&f] { return loadSignatures([&f](const QString& name) { return f.connectionStrings.value(name); }); }});
  f.startP(p);
  for (int k = 0; k < 14; ++k) f.session->step();
  const Engine& engine = f.session->engine();
  ASSERT_TRUE(engine.state.table && engine.state.key);
  ASSERT_EQ(f.results(), "ZS Object:Plate from Copy ( Plate ){Plate}");
  const StackState before = engine.state;
  const std::vector<RuleVariable> variables = engine.variables;
  const int row = f.session->currentRow();
  ui.stackNotices = 0;

  const QEvaluation run = f.evaluate(
      "i1 sS235 fAIREMOVE sOther fAISETVAR d2. fGAFRAME c5 fSPBEAM fCRPLATE sWidths fATSETTABLE sx fATSETTABLE");
  EXPECT_FALSE(run.ranThrough);  // sx is no table: its box stops Q
  EXPECT_EQ(ui.boxes, QStringList{"E:MT80 x MT81"});
  EXPECT_GT(ui.stackNotices, 0);

  EXPECT_EQ(engine.state.statement, before.statement);
  EXPECT_EQ(engine.state.frame, before.frame);
  EXPECT_EQ(engine.state.result, before.result);
  EXPECT_EQ(engine.state.table, before.table);
  EXPECT_EQ(engine.state.key, before.key);
  ASSERT_EQ(engine.variables.size(), variables.size());
  EXPECT_EQ(engine.variables[0].name, variables[0].name);
  EXPECT_EQ(engine.variables[0].value, variables[0].value);
  EXPECT_TRUE(f.session->running());
  EXPECT_EQ(f.session->currentRow(), row);

  ui.boxes.clear();
  while (f.session->running() && ui.boxes.filter("I:MT42").isEmpty()) f.session->step();
  EXPECT_EQ(f.statements(), undisturbed);
  EXPECT_EQ(ui.boxes, QStringList{"I:MT42"});
}

// A run that failed stays failed: the run flag comes back as it was.
TEST(PartQ, LeavesAStoppedRunStopped) {
  QFixture f;
  f.startP("i1 fBAD");
  while (f.session->running()) f.session->step();
  const QEvaluation run = f.evaluate("i3");
  EXPECT_TRUE(run.ranThrough);
  EXPECT_FALSE(f.session->running());
  EXPECT_EQ(f.statements(), "IntegerR:1");
}

}  // namespace
}  // namespace zelmo::debugger::testing
