// Internal: what a write-ahead log left beside a database file would play into it, read the way
// SQLite's recovery reads it: the frames of whole transactions whose checksums hold.
#pragma once

#include "platform/db/raw_files.h"

#include <cstdint>
#include <vector>

namespace platform::db::detail {

struct LogContent {
  // Frames of committed transactions.
  std::uint64_t committedFrames = 0;
  // Where each committed frame of page 1 keeps its page, in order.
  std::vector<std::uint64_t> pageOneOffsets;
  std::uint32_t pageSize = 0;
};

LogContent committedContent(const CompanionFile& log);

// True when the log proves that it continues the file whose page 1 is `filePageOne`: SQLite stamps
// page 1 with the change counter it last read plus one when it writes it into the log, so the first
// page 1 of a log begun on that file holds the file's counter plus one; or a checkpoint cut short
// has already copied one of the log's page 1s into the file, byte for byte. A log without page 1
// proves nothing.
bool logContinuesFile(const LogContent& log, const CompanionFile& logFile, const std::string& filePageOne);

}  // namespace platform::db::detail
