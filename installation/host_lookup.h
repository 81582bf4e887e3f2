// Finds the host installation that holds a program, and the host's database connection texts,
// in the registry.
#pragma once

#include "common/host_installation.h"

namespace platform::registry {
class Registry;
}

namespace installation {

// Decides which installation holds exeFolder ("/"-terminated), trying the predecessor, then
// releases 8.1, 2009 and 2010. A folder matches when bin root + binSubFolder equals exeFolder
// ignoring case; no other normalisation. Missing keys or values only make a release not match.
common::HostInstallation detectHostInstallation(const platform::registry::Registry& registry,
                                                const QString& exeFolder,
                                                const QString& binSubFolder = common::kBinSubFolder);

// The connection text stored for a logical database name under DatabaseConnections; empty
// when missing.
QString databaseConnectionText(const platform::registry::Registry& registry, const QString& name);

}  // namespace installation
