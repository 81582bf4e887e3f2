// Program start, environment and own-path helpers over QProcess and /proc.
#include "platform/process/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace platform::process {

namespace {

// The program as an absolute path, found on the PATH of env (or ours) when it has no "/".
std::optional<QString> resolveProgram(const QString& program, const QProcessEnvironment* env,
                                      QString* error) {
  auto fail = [&](const QString& why) -> std::optional<QString> {
    if (error) *error = QStringLiteral("Cannot start \"%1\": %2").arg(program, why);
    return std::nullopt;
  };
  if (program.isEmpty()) return fail(QStringLiteral("no program given"));
  QString path = program;
  if (!program.contains(QLatin1Char('/'))) {
    QStringList dirs;
    if (env && env->contains(QStringLiteral("PATH")))
      dirs = env->value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    path = QStandardPaths::findExecutable(program, dirs);
    if (path.isEmpty()) return fail(QStringLiteral("the program was not found on the search path"));
  }
  const QFileInfo info(path);
  if (!info.exists()) return fail(QStringLiteral("the program does not exist"));
  if (!info.isFile() || !info.isExecutable()) return fail(QStringLiteral("the file is not an executable program"));
  return info.absoluteFilePath();
}

void prepare(QProcess& p, const QString& program, const QStringList& args,
             const QString& workingDir, const QProcessEnvironment* env) {
  p.setProgram(program);
  p.setArguments(args);
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  if (env) p.setProcessEnvironment(*env);
}

bool sameFile(const QString& a, const char* b) {
  struct stat sa {}, sb {};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(b, &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::optional<qint64> startDetached(const QString& program, const QStringList& args,
                                    const QString& workingDir, const QProcessEnvironment* env,
                                    QString* error) {
  const auto path = resolveProgram(program, env, error);
  if (!path) return std::nullopt;
  QProcess p;
  prepare(p, *path, args, workingDir, env);
  qint64 pid = 0;
  if (!p.startDetached(&pid)) {
    if (error) *error = QStringLiteral("Cannot start \"%1\": %2").arg(program, p.errorString());
    return std::nullopt;
  }
  return pid;
}

int runAndWait(const QString& program, const QStringList& args, const QString& workingDir,
               const QProcessEnvironment* env, QString* error, QByteArray* output,
               int timeoutMs) {
  const auto path = resolveProgram(program, env, error);
  if (!path) return -1;
  QProcess p;
  prepare(p, *path, args, workingDir, env);
  p.setProcessChannelMode(output ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
  p.start();
  if (!p.waitForStarted(-1)) {
    if (error) *error = QStringLiteral("Cannot start \"%1\": %2").arg(program, p.errorString());
    return -1;
  }
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(-1);
    if (error) *error = QStringLiteral("\"%1\" did not finish in time and was stopped").arg(program);
    return -1;
  }
  if (output) *output = p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit) {
    if (error) *error = QStringLiteral("\"%1\" crashed").arg(program);
    return -1;
  }
  return p.exitCode();
}

QString environmentVariable(const QString& name) {
  return qEnvironmentVariable(name.toLocal8Bit().constData());
}

void setEnvironmentVariable(const QString& name, const QString& value) {
  const QByteArray key = name.toLocal8Bit();
  if (value.isNull()) qunsetenv(key.constData());
  else qputenv(key.constData(), value.toLocal8Bit());
}

QString executablePath() {
  static const QString path = [] {
    const QString fromKernel = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return fromKernel;
    const QByteArray raw = cmdline.readAll();
    const QString argv0 = QFile::decodeName(raw.left(raw.indexOf('\0')));
    if (argv0.isEmpty()) return fromKernel;
    const QString candidate = argv0.contains(QLatin1Char('/'))
                                  ? QDir::cleanPath(QDir::current().absoluteFilePath(argv0))
                                  : QStandardPaths::findExecutable(argv0);
    return !candidate.isEmpty() && sameFile(candidate, "/proc/self/exe") ? candidate : fromKernel;
  }();
  return path;
}

QString programFolder() { return QFileInfo(executablePath()).absolutePath(); }

bool isProcessAlive(qint64 pid) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // "/proc/<pid>/stat" is "pid (comm) S ..."; comm may hold blanks and parentheses.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

}  // namespace platform::process
