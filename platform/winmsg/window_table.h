// The runtime folder's table of windows: per window a socket "w<HEX>.sock" and a small JSON
// file "w<HEX>.json" with its class, caption and owning process, so windows can be found
// without connecting to each one.
#pragma once

#include "platform/winmsg/winmsg.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::winmsg::table {

struct WindowInfo {
  Hwnd handle = 0;
  QString className;
  QString caption;
  qint64 pid = 0;
  quint64 processStart = 0;  // the process's start time, so a reused pid is not taken for it
  qint64 created = 0;        // ms since the epoch; the newest window wins a search
};

QString socketPath(const QString& folder, Hwnd h);

// Written atomically, so a reader never sees half a file.
bool publish(const QString& folder, const WindowInfo& info, QString* error);
void remove(const QString& folder, Hwnd h);

// The entry of a live window; a dead owner's entry is removed and nullopt returned.
std::optional<WindowInfo> liveWindow(const QString& folder, Hwnd h);
std::vector<WindowInfo> liveWindows(const QString& folder);

// The start time of a process in clock ticks since boot (0 when unknown).
quint64 processStartTime(qint64 pid);

}  // namespace platform::winmsg::table
