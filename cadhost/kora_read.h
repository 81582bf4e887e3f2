// The host product's command "kora11": reads the analysis-model exchange file "~kora11.txt" from
// the host's support folder and adds its rods to the drawing's model space as steel beams.
#pragma once

#include "cadhost/command_line.h"
#include "common/host_installation.h"
#include "transfer/core/exchange_file.h"

#include <vector>

namespace cadhost {

// The host product release this stand-in plays: the target code it starts Lumex with and whose
// support folder holds the exchange file.
inline constexpr int kHostTarget = common::kTarget2010;

// One beam per line with a placement, from its first node to its second: profile = the first
// name, material = the second (Windows-1251), the section turned by the corner value when the
// line gives a corner (kind other than -1). Lines without placement are left out. Returns the
// number of beams added.
int addRods(Drawing& drawing, const std::vector<transfer::ExchangeLine>& lines);

// "kora11": the exchange file of kHostTarget into the drawing the command runs in, reported on
// the command history. A missing or malformed file is an error and adds nothing.
void installKoraRead(CommandLine& line);

}  // namespace cadhost
