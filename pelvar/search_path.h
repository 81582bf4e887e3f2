// The search path AutoCAD inherits: the host's own folders first, and no folder of an older
// or other installation of the host product or of its predecessor.
#pragma once

#include <functional>

#include "pelvar/registry_access.h"

namespace pelvar {

// The real form of a folder (symbolic links and "." / ".." resolved), as far as it exists.
using LongPathForm = std::function<MrvString(const MrvString&)>;
MrvString LongPathOf(const MrvString& entry);

// The entries of a PATH (":"-separated) worth keeping, in order: entries of 0 or 1 characters
// go, and so do entries that, in any letter case, or whose real form, lie in a host folder.
StringArray FilterPathEntries(const MrvString& oldPath, const LongPathForm& longForm = LongPathOf);

// AddPath (the host's ";"-separated folders) first, then the kept entries, joined by ":".
// Empty entries never appear: on Linux they would put the current folder on the path.
MrvString BuildSearchPath(const MrvString& addPath, const MrvString& oldPath,
                          const LongPathForm& longForm = LongPathOf);

// Rebuilds this process's PATH from "AddPath" of the host's environment key; a missing or
// empty PATH stays as it is.
void UpdateProcessPath(const Registry& registry);

}  // namespace pelvar
