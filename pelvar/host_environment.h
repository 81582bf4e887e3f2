// The host product's machine and user settings the launcher reads: where its programs and
// data lie and how each host database is reached.
#pragma once

#include "pelvar/registry_access.h"

namespace pelvar {

MrvString GetEnvironmentKeyPath();

// Reads a machine-hive string; afterwards a text of 2 or more characters loses one final
// separator. Returns 1 when read, else 0 (out then keeps its text).
int ReadMachineString(const Registry& registry, const MrvString& keyPath, const MrvString& valueName,
                      MrvString& out, View view = View::Default);

// "BinPath" of the machine's environment key, in the given view; empty when missing.
MrvString GetBinPath(const Registry& registry, View view);
// "DataPath" of the user's environment key, else of the machine's; empty when both are missing
// or too long to be read.
MrvString GetDataPath(const Registry& registry);
// The longest string value the readers here take, in characters.
inline constexpr int kLongestStringValue = 2047;
// "DataPath" is there, in the hive GetDataPath reads it from, but longer than kLongestStringValue:
// GetDataPath then gives the empty text although the value is set.
bool DataPathTooLong(const Registry& registry);
// The connection text of a host database from "Software\Valmora\DatabaseConnections", the
// user's value first (even when empty), else the machine's; empty when both are missing.
MrvString GetDatabaseConnection(const Registry& registry, const MrvString& databaseName);

}  // namespace pelvar
