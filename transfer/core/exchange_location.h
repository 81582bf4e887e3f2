// Where the exchange file lives: the support folder of the host installation of a target code.
#pragma once

#include <QString>

#include <optional>

namespace platform::registry {
class Registry;
}

namespace transfer {

// The longest exchange-file path the programs handle.
inline constexpr int kMaxExchangePathLength = 499;

// Target 7: the predecessor product's root (HKLM "SOFTWARE\Orvelco\Zorva", "svTarget") +
// "Tavrina/Bin/Support/~kora11.txt"; targets 8, 9 and 10: the release's "DataPath" +
// "Tavrina/Support/~kora11.txt". The folder value may end with a separator or not. nullopt with
// *error (for the user) when the target is unknown, the value is missing or the path too long.
std::optional<QString> exchangeFilePath(const platform::registry::Registry& registry, int target, QString* error);

}  // namespace transfer
