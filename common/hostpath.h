// Host paths: the Windows programs write folders with "\" and compare file names ignoring
// case; these helpers turn such paths into paths of this system and find the files they name.
#pragma once

#include <QString>

namespace common::hostpath {

// "\" becomes "/", and runs of separators become one; a trailing separator is kept.
// "C:\Host\\Tavrina\" gives "C:/Host/Tavrina/".
QString toNative(const QString& path);

// base and rel joined by exactly one separator, in native form; base may end with "\", "/" or
// neither, and separators at the start of rel are dropped. An empty base gives rel.
QString join(const QString& base, const QString& rel);

// The existing path whose every component matches the given one ignoring letter case, as
// Windows finds "TAVRINA\bin\Spec.INI" for ".../Tavrina/Bin/spec.ini"; a component that matches
// exactly is preferred. When some component has no match, toNative(path) unchanged.
QString resolveCaseInsensitive(const QString& path);

// The path with "/" added when it ends with neither "/" nor "\" (an empty path gives "/",
// as the Windows programs give "\").
QString ensureTrailingSeparator(const QString& path);

// The part after the last "/" or "\" (the whole path when it has none).
QString fileName(const QString& path);

// The part up to and including the last "/" or "\" (empty when it has none), as Delphi's
// ExtractFilePath: the folders of the host programs end with their separator.
QString folderOf(const QString& path);

}  // namespace common::hostpath
