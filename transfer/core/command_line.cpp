// Reading the target code from its own argument, never from anywhere else in a command line.
#include "transfer/core/command_line.h"

#include "common/host_installation.h"

namespace transfer {

std::optional<int> parseTargetCode(const QString& argument) {
  for (int code : {common::kTargetPredecessor, common::kTarget81, common::kTarget2009, common::kTarget2010})
    if (argument == QString::number(code)) return code;
  return std::nullopt;
}

}  // namespace transfer
