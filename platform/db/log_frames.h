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
  // The file change counter (header bytes 24 to 27) of every committed frame of page 1, in order.
  std::vector<std::uint32_t> pageOneCounters;
};

LogContent committedContent(const CompanionFile& log);

// True unless the log was begun on another file than one whose page 1 holds change counter
// `fileCounter`. A log starts after the file has taken in every frame of the one before; SQLite
// stamps page 1 with the counter it last read plus one when it writes it into the log, so the
// log's first page 1 holds the file's counter plus one (or the file's own, stamped again by a
// connection that wrote it before). A checkpoint cut short leaves one of the log's own page 1s in
// the file. A log without page 1 tells nothing.
bool logFitsFile(const LogContent& log, std::uint32_t fileCounter);

}  // namespace platform::db::detail
