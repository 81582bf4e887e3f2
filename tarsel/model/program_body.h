// Tarsel's program body: the mode from the command line, one running instance per mode, the
// windows of the mode and the message loop.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace platform::registry {
class Registry;
}
namespace platform::winmsg {
class Endpoint;
}

namespace tarsel {

class TFall;

enum class ProgramMode { Normal, Catalogue };

// "bd" as the first argument (exactly, case-sensitive) selects the catalogue mode.
ProgramMode modeOfArguments(const QStringList& arguments);
QString titleOfMode(ProgramMode mode);

// The windows of one run: the main window (hidden in the catalogue mode), the catalogue of the
// catalogue mode, and the endpoint through which a second start reaches them.
struct ProgramWindows {
  ProgramWindows();
  ~ProgramWindows();
  std::unique_ptr<TFall> main;
  std::unique_ptr<QWidget> catalogue;
  std::unique_ptr<platform::winmsg::Endpoint> endpoint;
  bool hostMissing() const;
};

// Creates and shows the windows of the mode for a program lying in exeFolder (steps 3 to 6 of
// the program body), and registers the endpoint that answers message 3024.
std::unique_ptr<ProgramWindows> createProgramWindows(ProgramMode mode, const platform::registry::Registry& registry,
                                    const QString& exeFolder);

// The whole program; returns the exit code.
int ProgramBody(int argc, char** argv);

}  // namespace tarsel
