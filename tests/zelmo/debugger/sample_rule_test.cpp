// A joint of the sample installation runs in the debugger from its first row to its last,
// through its IFs, sub-rule calls, table functions and frame functions.
#include "tests/zelmo/debugger/debugger_fixture.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"

#include <gtest/gtest.h>

namespace zelmo::debugger::testing {
namespace {

// The rules as the rule database stores them.
class StoredRules : public RuleSource {
 public:
  explicit StoredRules(const QString& connectionString) : db_(connectionString) {}
  std::optional<RuleText> findRule(const QString& id) override {
    platform::db::Reader row(db_, "SELECT P, Q, TPQ, TPG, TPS FROM RulesNew WHERE JointID = ?", {id});
    if (!row.next()) return std::nullopt;
    // Rules with P and Q, and rules without P, are complete; P alone makes a sub rule.
    const bool complete = row.text(0).trimmed().isEmpty() || !row.text(1).trimmed().isEmpty();
    return RuleText{complete, row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)};
  }
  bool isRuleAvailable(const QString& id) override {
    return platform::db::Reader(db_, "SELECT 1 FROM RulesNew WHERE JointID = ?", {id}).next();
  }

 private:
  platform::db::Connection db_;
};

TEST(DebuggerSample, FinPlateRunsToItsEnd) {
  testing_support::SampleInstallation sample;
  const auto data = sample.hostRoot() / "Tavrina" / "Data";
  const ConnectionStringLookup lookup = [&](const QString& name) {
    const QString file = name == u"MirelProfiles" ? "MirelProfiles2010" : name;
    return "DBQ=" + QString::fromStdString((data / (file.toStdString() + ".mdb")).string());
  };
  language::ReferenceLists references(lookup);
  references.loadFunctionNames();
  references.loadClasses();
  references.loadInputParams();
  references.loadTables();
  HostLookups host(lookup, references);
  StoredRules rules(lookup("MirelRules"));
  ScriptedUi ui;
  const auto valid = [&](const QString& token) {
    return !token.startsWith(u'f') || references.functionNames().contains(token.mid(1), Qt::CaseInsensitive);
  };
  DebugSession session({ui, messageText, host, rules, valid, [] { return 4; }, [&] { return loadSignatures(lookup); }});
  session.start(0, ActiveWindow::CompleteRule, "BC_FinPlate");
  for (const ListingRow& row : session.listing()) EXPECT_EQ(row.status == u"Error", false) << row.text.toStdString();
  ui.branches = {true};                 // the bolt rows: the first branch
  ui.comparisons = {"1"};               // the hole is greater than the limit: the notch
  session.runToMark();
  EXPECT_EQ(session.listing()[session.currentRow()].text.trimmed(), "rBreak");
  session.runToMark();
  EXPECT_EQ(ui.boxes, QStringList{"I:MT42"});
  ASSERT_EQ(ui.questions.size(), 2);
  EXPECT_TRUE(ui.questions[0].startsWith("IF ")) << ui.questions[0].toStdString();
  EXPECT_EQ(ui.questions[1], "CMP AGISGREATER");
  EXPECT_EQ(describe(session.engine().state.result),
            "ZS Object:Notch 30. deep, 50. long|ZS Object:Fillet weld a=6.|ZS Object:Hole d=22.|ZS Object:Bolt d=20.{Bolt}|"
            "ZS Object:Bolt d=20.{Bolt}");
  EXPECT_EQ(session.engine().state.statement.top().value, "Notch 30. deep, 50. long");
  EXPECT_EQ(describe(session.engine().state.frame), describe(identityFrame()));
}

}  // namespace
}  // namespace zelmo::debugger::testing
