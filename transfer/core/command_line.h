// The command-line arguments the transfer programs exchange: the target code of the host
// installation (Lumex passes its first argument on to Frendel unchanged).
#pragma once

#include <QString>

#include <optional>

namespace transfer {

// "7", "8", "9" or "10" exactly: the target codes a host installation can have.
std::optional<int> parseTargetCode(const QString& argument);

}  // namespace transfer
