// The debugger's commands in the main window: the "&Joint" menu and the debug toolbar start a
// run on the active complete rule, step, run to the mark, step back and cancel. It owns the
// run and its presentation in the debug and stacks panes.
#pragma once

#include "zelmo/commands/command_table.h"
#include "zelmo/debugger/session.h"
#include "zelmo/shell/zelmo_context.h"

#include <QPointer>
#include <memory>

class QAction;

namespace zelmo::shell {

class DebugPresenter;
class MainWindow;

// Where the listing finds rules: the rule windows of the main window, opening the rules of
// the rule base that are not open yet.
class DebugRuleSource : public debugger::RuleSource {
 public:
  DebugRuleSource(MainWindow& window, ZelmoContext& context) : window_(window), context_(context) {}
  std::optional<debugger::RuleText> findRule(const QString& id) override;
  bool isRuleAvailable(const QString& id) override;

 private:
  MainWindow& window_;
  ZelmoContext& context_;
};

class DebugController {
 public:
  DebugController(MainWindow& window, ZelmoContext& context);
  ~DebugController();

  // Gives the debugger's rows of the command table their handlers.
  void bindCommands(commands::CommandTable& table);

  debugger::DebugSession& session() { return *session_; }
  DebugPresenter& presenter() { return *presenter_; }
  DebugRuleSource& rules() { return rules_; }
  debugger::HostLookups& host() { return host_; }

  void start(int mode);
  void forward(void (debugger::DebugSession::*command)());
  void back(void (debugger::DebugSession::*command)());
  void cancel();

 private:
  // The active child window: a complete-rule window (and its rule's id), another window, or
  // none.
  debugger::ActiveWindow activeWindow(QString& id) const;
  void endRun();
  // `wantedWidth`: pixels the pane should have at least, within its limits.
  void layoutDebugPane(int wantedWidth = 0);
  void holdDebugButtons(bool hold);

  MainWindow& window_;
  ZelmoContext& context_;
  debugger::HostLookups host_;
  DebugRuleSource rules_;
  DebugPresenter* presenter_;
  std::unique_ptr<debugger::DebugSession> session_;
  bool cancelAfterStep_ = false;
  QList<std::pair<QPointer<QAction>, bool>> heldButtons_;
};

}  // namespace zelmo::shell
