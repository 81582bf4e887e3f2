// A small host for the debugger's tests: fixture databases (function library, rule database
// with data tables, messages), a scripted user, rules kept in memory, and a session over them.
#pragma once

#include "tests/support/temp_dir.h"
#include "zelmo/debugger/session.h"
#include "zelmo/language/reference_lists.h"

#include <QHash>
#include <QStringList>
#include <deque>
#include <memory>

namespace zelmo::debugger::testing {

// Answers the debugger's questions from queues and records every box as "E:text" or "I:text";
// message texts read "MT<n>".
class ScriptedUi : public DebugUi {
 public:
  void error(const QString& text) override { boxes.append("E:" + text); }
  void information(const QString& text) override { boxes.append("I:" + text); }
  std::optional<bool> askBranch(int trueRow, int falseRow) override;
  QString askComparison(const QString& name) override;
  std::optional<int> askNumber(const QString& name, double minimum) override;

  std::deque<std::optional<bool>> branches;
  std::deque<QString> comparisons;
  std::deque<std::optional<int>> numbers;
  QStringList boxes;
  QStringList questions;  // "IF t/f", "CMP name", "NUM name min"
};

class MemoryRules : public RuleSource {
 public:
  std::optional<RuleText> findRule(const QString& id) override;
  bool isRuleAvailable(const QString& id) override { return rules.contains(id); }
  QHash<QString, RuleText> rules;
};

QString messageText(int n);
// The token check of the tests: a known kind letter, and no function named "fBAD".
bool tokenValid(const QString& token);

class DebuggerFixture {
 public:
  DebuggerFixture();
  ~DebuggerFixture();

  // A complete rule with the given parts; a sub rule with P alone.
  void addComplete(const QString& id, const QString& p, const QString& q = {}, const QString& tpg = {});
  void addSub(const QString& id, const QString& p);

  // The statement stack from the top as "type:value|type:value".
  QString statements() const;
  QString frames() const;
  QString results() const;
  // Starts a run in mode P on a complete rule "J" of that part P.
  void startP(const QString& p);
  // Runs P of a rule to its end (or its first failure) and gives the statement stack.
  QString runP(const QString& p);

  QHash<QString, QString> connectionStrings;
  std::unique_ptr<language::ReferenceLists> references;
  std::unique_ptr<HostLookups> host;
  ScriptedUi ui;
  MemoryRules rules;
  std::unique_ptr<DebugSession> session;
};

QString describe(const Stack& stack);

}  // namespace zelmo::debugger::testing
