// The process's limit of open files (ulimit -n) as the cause of a failure: out of files, each step
// fails with a cause of its own (a registry value not found, a file that cannot be read), which
// is not the cause.
#pragma once

#include "pelvar/mrv_string.h"

namespace pelvar {

// Whether a failure is the limit's: its system error is EMFILE or ENFILE or, where that is not
// known (0), the process cannot open even a few files right after it.
bool AtOpenFilesLimit(int systemError = 0);

// "the launcher may open no more files (its limit of open files is 20, see ulimit -n)"
MrvString OpenFilesLimitWords();

}  // namespace pelvar
