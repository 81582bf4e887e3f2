// The exchange-file line of one rod element, from what the analysis library gives for it.
#pragma once

#include "transfer/core/exchange_file.h"

namespace transfer {

namespace kora {
class CKoraAPI;
}

// The section's names and integers always; the two end nodes, the corner and the rigid inserts
// when the rod has a node list of at least two nodes. Throws std::runtime_error (a text for the
// user) when the library gives no section or no coordinates for the rod.
ExchangeLine rodLine(const kora::CKoraAPI& kora, int element, int lineNumber);

}  // namespace transfer
