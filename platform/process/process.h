// Starting other programs (always from an argument vector, never through a shell), the
// process environment and where this program was started from.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::process {

// Starts a program without waiting for it and returns its process id. A program name without
// "/" is looked up on PATH (of env when given). Each argument reaches the program verbatim:
// blanks, quotes and shell characters have no special meaning. On failure nullopt, and *error
// (when given) says why, naming the program.
std::optional<qint64> startDetached(const QString& program, const QStringList& args,
                                    const QString& workingDir = {},
                                    const QProcessEnvironment* env = nullptr,
                                    QString* error = nullptr);

// Runs a tool and waits for it (timeoutMs < 0: no limit). Returns its exit code, or -1 when it
// could not start, crashed or ran out of time (*error says which). When output is given it
// receives the tool's standard output; otherwise that goes to ours. Standard error always goes
// to ours.
int runAndWait(const QString& program, const QStringList& args, const QString& workingDir = {},
               const QProcessEnvironment* env = nullptr, QString* error = nullptr,
               QByteArray* output = nullptr, int timeoutMs = -1);

// This process's environment. A null value removes the variable; an empty one keeps it empty.
QString environmentVariable(const QString& name);
void setEnvironmentVariable(const QString& name, const QString& value);

// The path this program was started as, without resolving symbolic links: the absolute form
// of argv[0] when that names this very executable, else the kernel's /proc/self/exe.
// Works before a QCoreApplication exists.
QString executablePath();
// The folder of executablePath(): callers check that it lies inside the host's program folder,
// so a program started through a link in that folder counts as being there.
QString programFolder();

// True while a process with this id exists and has not ended (a zombie counts as ended).
bool isProcessAlive(qint64 pid);

}  // namespace platform::process
