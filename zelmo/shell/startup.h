// Zelmo's start-up: search path, connection strings, splash, texts, reference lists and the
// rule base, then the main window.
#pragma once

#include "zelmo/commands/command_table.h"
#include "zelmo/shell/zelmo_context.h"

#include <memory>
#include <stdexcept>

namespace zelmo::shell {

class MainWindow;
class SplashWindow;

// A start-up step failed; the program shows this box and ends.
class StartupFailure : public std::runtime_error {
 public:
  StartupFailure(const QString& text, const QString& title);
  QString text() const { return QString::fromUtf8(what()); }
  const QString& title() const { return title_; }

 private:
  QString title_;
};

namespace starting {
// Runs the start-up steps up to the shown and loaded main window. Throws StartupFailure with
// the box the user must see when a step fails (boxes that the step shows itself, such as the
// database-failure box, are shown before the throw, with an empty text).
std::unique_ptr<MainWindow> startUp(ZelmoContext& context, SplashWindow* splash,
                                    const std::vector<commands::CommandProvider>& providers = {});
}  // namespace starting

// The program: a QApplication, the start-up and the event loop. The providers add the
// subsystems' commands to the main window's command table.
int runZelmo(int argc, char** argv, const std::vector<commands::CommandProvider>& providers = {});

}  // namespace zelmo::shell
