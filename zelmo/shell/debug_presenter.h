// Presents a debugger run in the main window: the listing with its statuses and break marks
// in the debug pane, the three stacks in the stacks pane, the branch boxes beside the
// listing and the question forms. It is the debugger's user for the engine.
#pragma once

#include "zelmo/debugger/session.h"

#include <QObject>
#include <functional>

class QEventLoop;

namespace zelmo::shell {

class DebugPane;
class StackPane;

class DebugPresenter : public QObject, public debugger::DebugUi {
  Q_OBJECT
 public:
  // window: the main window, whose closing ends an open branch question first.
  DebugPresenter(DebugPane* pane, StackPane* stacks, QWidget* window);
  ~DebugPresenter() override;

  void setSession(debugger::DebugSession* session) { session_ = session; }
  // Told when a branch question opens (true) and closes (false).
  std::function<void(bool open)> questionOpen;
  // How the branch boxes hide, so that a box ticked, and thus focused, hands the focus back to
  // the rule window in front; unset, they just hide.
  std::function<void(QWidget*)> hideControl;

  // debugger::DebugUi
  void error(const QString& text) override;
  void information(const QString& text) override;
  std::optional<bool> askBranch(int trueRow, int falseRow) override;
  QString askComparison(const QString& functionName) override;
  std::optional<int> askNumber(const QString& functionName, double minimum) override;
  void stacksChanged() override;
  void listingChanged() override;
  void currentRowChanged(int row) override;
  void processEvents() override;

  // Whether a branch question waits for its answer; abandon() ends it without one.
  bool waiting() const { return wait_ != nullptr; }
  void abandon();

  // Puts the branch boxes beside their rows (also when the listing scrolls).
  void placeBranchBoxes();
  void hideBranchBoxes();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectLists();
  void hide(QWidget* control);

  DebugPane* pane_;
  StackPane* stacks_;
  QWidget* window_;
  debugger::DebugSession* session_ = nullptr;
  QEventLoop* wait_ = nullptr;
  int trueRow_ = -1;
  int falseRow_ = -1;
};

}  // namespace zelmo::shell
