// Internal: what a rollback journal left beside a database file would play into it, read the way
// SQLite plays a journal back: the pages of each part whose checksums hold, after the file is cut
// to the size the journal recorded.
#pragma once

#include "platform/db/raw_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::db::detail {

struct JournalContent {
  // SQLite takes the journal's first header: it cuts or extends the file to `pagesBefore` pages of
  // `pageSize` bytes, then plays the pages of `played` back. False for a journal it deletes unplayed.
  bool taken = false;
  std::uint32_t pageSize = 0;
  std::uint32_t pagesBefore = 0;
  // Page 1 as the journal's transaction found it, when a page that plays holds it: its change
  // counter (header bytes 24 to 27) is the one the transaction began on.
  std::optional<std::string> pageOne;
  // Every page that plays, and where the journal keeps what it puts back.
  struct Played {
    std::uint32_t page;
    std::uint64_t offset;
  };
  std::vector<Played> played;
};

JournalContent playedContent(const CompanionFile& journal);

// The change counter of a page 1 (header bytes 24 to 27).
std::uint32_t changeCounter(const std::string& pageOne);

}  // namespace platform::db::detail
