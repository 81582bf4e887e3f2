// Reading a rollback journal as SQLite's playback of a journal left by a killed program reads it.
#include "platform/db/journal_pages.h"

#include <unordered_set>

namespace platform::db::detail {

namespace {

constexpr std::size_t kHeaderFields = 28;  // magic, record count, checksum seed, pages before, sector and page size
constexpr std::uint32_t kCountBySize = 0xffffffffu;  // a journal written without syncing counts its records by its size
// SQLite never journals the page that holds its lock bytes; a record of it ends the playback.
constexpr std::uint64_t kLockBytesOffset = 0x40000000;

bool powerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high && (value & (value - 1)) == 0;
}

// SQLite's checksum of a journalled page: the seed plus every 200th byte, from the end backwards.
std::uint32_t pageChecksum(std::uint32_t seed, const std::string& page) {
  for (long i = long(page.size()) - 200; i > 0; i -= 200) seed += std::uint8_t(page[std::size_t(i)]);
  return seed;
}

}  // namespace

std::uint32_t changeCounter(const std::string& pageOne) { return pageOne.size() >= 28 ? bigEndian(pageOne, 24) : 0; }

JournalContent playedContent(const CompanionFile& journal) {
  JournalContent content;
  const std::string first = journal.read(0, kHeaderFields);
  if (first.size() < kHeaderFields || !startsWithJournalMagic(first)) return content;
  const std::uint32_t sectorSize = bigEndian(first, 20), pageSize = bigEndian(first, 24);
  if (!powerOfTwoIn(pageSize, 512, 65536) || !powerOfTwoIn(sectorSize, 32, 65536) || journal.size() < sectorSize)
    return content;
  content.taken = true;
  content.pageSize = pageSize;
  content.pagesBefore = bigEndian(first, 16);
  const std::uint64_t recordSize = std::uint64_t(pageSize) + 8;
  const std::uint64_t lockPage = kLockBytesOffset / pageSize + 1;
  std::unordered_set<std::uint32_t> done;  // a page plays once, from its first record
  // Each part of the journal starts at a sector with a header of its own: its record count and seed.
  for (std::uint64_t header = 0; header + sectorSize <= journal.size();) {
    const std::string fields = header == 0 ? first : journal.read(header, kHeaderFields);
    if (fields.size() < kHeaderFields || !startsWithJournalMagic(fields)) break;
    std::uint64_t records = bigEndian(fields, 8);
    const std::uint32_t checksumSeed = bigEndian(fields, 12);
    std::uint64_t offset = header + sectorSize;
    if (records == kCountBySize) records = (journal.size() - offset) / recordSize;
    for (std::uint64_t r = 0; r < records; ++r, offset += recordSize) {
      const std::string record = journal.read(offset, std::size_t(recordSize));
      if (record.size() < recordSize) return content;
      const std::uint32_t page = bigEndian(record, 0);
      if (page == 0 || page == lockPage) return content;
      if (page > content.pagesBefore || done.contains(page)) continue;
      const std::string data = record.substr(4, pageSize);
      if (pageChecksum(checksumSeed, data) != bigEndian(record, 4 + pageSize)) return content;
      done.insert(page);
      content.played.push_back({page, offset + 4});
      if (page == 1) content.pageOne = data;
    }
    header = (offset + sectorSize - 1) / sectorSize * sectorSize;
  }
  return content;
}

}  // namespace platform::db::detail
