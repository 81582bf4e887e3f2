// Reading, writing and cleaning the runtime folder's window entries, and finding that folder.
#include "platform/winmsg/window_table.h"

#include "common/read_file.h"
#include "platform/process/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::winmsg {

namespace {

QString entryPath(const QString& folder, Hwnd h, const char* suffix) {
  return folder + QStringLiteral("/w") + toHex(h) + QLatin1String(suffix);
}

// A folder we make ourselves must be a real directory of ours that nobody else can enter.
bool checkPrivateFolder(const QString& dir, QString* error) {
  const QByteArray path = QFile::encodeName(dir);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = QStringLiteral("Cannot create the runtime folder %1: %2").arg(dir, qt_error_string(errno));
    return false;
  }
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0077) != 0) {
    if (error) *error = QStringLiteral("The runtime folder %1 is not a private folder of this user").arg(dir);
    return false;
  }
  return true;
}

}  // namespace

QString runtimeFolder(QString* error) {
  const QString explicitDir = qEnvironmentVariable(kRuntimeVariable);
  if (!explicitDir.isEmpty()) {
    // Named on purpose (tests, a shared session): held to the same rule as the default folder,
    // since anyone who can enter it can reach or replace the windows' sockets.
    const QString parent = QFileInfo(explicitDir).absolutePath();
    if (!QDir().mkpath(parent)) {
      if (error) *error = QStringLiteral("Cannot create the runtime folder %1").arg(explicitDir);
      return {};
    }
    return checkPrivateFolder(explicitDir, error) ? QDir::cleanPath(explicitDir) : QString();
  }
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString dir = !xdg.isEmpty() ? xdg + QStringLiteral("/steelsuite")
                                     : QStringLiteral("/tmp/steelsuite-%1").arg(::geteuid());
  return checkPrivateFolder(dir, error) ? QDir::cleanPath(dir) : QString();
}

namespace table {

QString socketPath(const QString& folder, Hwnd h) { return entryPath(folder, h, ".sock"); }

bool publish(const QString& folder, const WindowInfo& info, QString* error) {
  const QJsonObject json{{QStringLiteral("class"), info.className},
                         {QStringLiteral("caption"), info.caption},
                         {QStringLiteral("pid"), info.pid},
                         {QStringLiteral("start"), QString::number(info.processStart)},
                         {QStringLiteral("created"), info.created}};
  QSaveFile file(entryPath(folder, info.handle, ".json"));
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson(QJsonDocument::Compact)) < 0 ||
      !file.commit()) {
    if (error) *error = QStringLiteral("Cannot publish the window: %1").arg(file.errorString());
    return false;
  }
  return true;
}

void remove(const QString& folder, Hwnd h) {
  QFile::remove(entryPath(folder, h, ".json"));
  QFile::remove(socketPath(folder, h));
}

quint64 processStartTime(qint64 pid) {
  const std::optional<QByteArray> read = common::readRegularFile(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!read) return 0;
  // Fields after "(comm)": state is field 3, starttime field 22.
  const QByteArray& line = *read;
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

namespace {

std::optional<WindowInfo> readEntry(const QString& path, Hwnd h) {
  const std::optional<QByteArray> bytes = common::readRegularFile(path);
  if (!bytes) return std::nullopt;
  const QJsonObject json = QJsonDocument::fromJson(*bytes).object();
  if (json.isEmpty()) return std::nullopt;
  WindowInfo info;
  info.handle = h;
  info.className = json.value(QStringLiteral("class")).toString();
  info.caption = json.value(QStringLiteral("caption")).toString();
  info.pid = json.value(QStringLiteral("pid")).toInteger();
  info.processStart = json.value(QStringLiteral("start")).toString().toULongLong();
  info.created = json.value(QStringLiteral("created")).toInteger();
  return info;
}

bool ownerAlive(const WindowInfo& info) {
  return process::isProcessAlive(info.pid) && processStartTime(info.pid) == info.processStart;
}

// The entry when its owner lives and its socket exists; a dead owner's entry is cleaned.
std::optional<WindowInfo> checkedEntry(const QString& folder, Hwnd h) {
  const auto info = readEntry(entryPath(folder, h, ".json"), h);
  if (!info) return std::nullopt;
  if (!ownerAlive(*info)) {
    remove(folder, h);
    return std::nullopt;
  }
  if (!QFileInfo::exists(socketPath(folder, h))) return std::nullopt;
  return info;
}

}  // namespace

std::optional<WindowInfo> liveWindow(const QString& folder, Hwnd h) {
  return h ? checkedEntry(folder, h) : std::nullopt;
}

std::vector<WindowInfo> liveWindows(const QString& folder) {
  std::vector<WindowInfo> out;
  const QStringList names = QDir(folder).entryList({QStringLiteral("w*.json")}, QDir::Files);
  for (const QString& name : names) {
    const auto h = parseHex(name.mid(1, name.size() - 6));
    if (!h) continue;
    if (auto info = checkedEntry(folder, *h)) out.push_back(std::move(*info));
  }
  return out;
}

}  // namespace table
}  // namespace platform::winmsg
