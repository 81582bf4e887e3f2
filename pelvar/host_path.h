// Joining the folders the launcher reads from the registry with the names it appends.
#pragma once

#include "common/hostpath.h"
#include "pelvar/mrv_string.h"
#include "pelvar/qt_text.h"

namespace pelvar {

// folder and name joined by one separator in this system's form ("\" becomes "/"), as the
// Windows launcher joins them with "\".
inline MrvString JoinHostPath(const MrvString& folder, const MrvString& name) {
  return FromQString(common::hostpath::join(ToQString(folder), ToQString(name)));
}

}  // namespace pelvar
