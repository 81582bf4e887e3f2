// Reading the frames of a write-ahead log as SQLite's recovery does, to see what it would play.
#include "platform/db/log_frames.h"

#include <algorithm>

namespace platform::db::detail {

namespace {

// Walks a log from its header frame by frame with one checksum running through all of it, and
// stops at the first frame that is short, carries other salts or breaks the sum. Frames count only
// once a commit frame closes their transaction, so a torn tail is left out. The offsets of the
// page 1 copies found on the way are later set against the database file's own page 1, to tell
// whether the log continues that file.
constexpr std::size_t kHeaderSize = 32, kFrameHeaderSize = 24;
constexpr std::uint32_t kMagic = 0x377f0682;  // the low bit set: checksums of big-endian words

std::uint32_t littleEndian(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

// SQLite's log checksum: two running sums over pairs of 32-bit words.
struct Checksum {
  bool bigEndianWords;
  std::uint32_t s1 = 0, s2 = 0;
  void add(const std::string& bytes, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i + 8 <= to; i += 8) {
      // The order matters: s2 takes in the s1 just updated. Starting from zero, the words 1 and 2
      // give s1 = 1 and s2 = 3.
      s1 += word(bytes, i) + s2;
      s2 += word(bytes, i + 4) + s1;
    }
  }
  std::uint32_t word(const std::string& bytes, std::size_t at) const { return bigEndianWords ? bigEndian(bytes, at) : littleEndian(bytes, at); }
  // The stored sums are big-endian even where the summed words are little-endian.
  bool matches(const std::string& bytes, std::size_t at) const { return bigEndian(bytes, at) == s1 && bigEndian(bytes, at + 4) == s2; }
};

}  // namespace

LogContent committedContent(const CompanionFile& log) {
  LogContent content;
  const std::string header = log.read(0, kHeaderSize);
  if (header.size() < kHeaderSize || (bigEndian(header, 0) & ~1u) != kMagic) return content;
  const std::uint32_t pageSize = bigEndian(header, 8);
  // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 1000 & 999 is 992.
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return content;
  Checksum sum{(bigEndian(header, 0) & 1) != 0};
  sum.add(header, 0, 24);
  if (!sum.matches(header, 24)) return content;
  const std::uint32_t salt1 = bigEndian(header, 16), salt2 = bigEndian(header, 20);
  content.pageSize = pageSize;
  std::vector<std::uint64_t> pageOnes;  // of the transaction not yet committed
  std::uint64_t frames = 0;
  for (std::uint64_t offset = kHeaderSize;; offset += kFrameHeaderSize + pageSize) {
    const std::string frame = log.read(offset, kFrameHeaderSize + pageSize);
    if (frame.size() < kFrameHeaderSize + pageSize) break;
    if (bigEndian(frame, 8) != salt1 || bigEndian(frame, 12) != salt2 || bigEndian(frame, 0) == 0) break;
    sum.add(frame, 0, 8);
    // The frame's salts and stored sums stay out of the sum. It is not restarted between frames,
    // so a match vouches for everything before it too.
    sum.add(frame, kFrameHeaderSize, frame.size());
    if (!sum.matches(frame, 16)) break;
    ++frames;
    if (bigEndian(frame, 0) == 1) pageOnes.push_back(offset + kFrameHeaderSize);
    if (bigEndian(frame, 4) != 0) {  // the database's size after a commit: the last frame of a transaction
      // With commits on frames 2 and 5 of six valid ones, this ends at 5.
      content.committedFrames = frames;
      content.pageOneOffsets.insert(content.pageOneOffsets.end(), pageOnes.begin(), pageOnes.end());
      pageOnes.clear();
    }
  }
  return content;
}

bool logContinuesFile(const LogContent& log, const CompanionFile& logFile, const std::string& filePageOne) {
  // The size check also keeps the counter at offset 24 within the page.
  if (log.pageOneOffsets.empty() || filePageOne.size() != log.pageSize) return false;
  const std::string first = logFile.read(log.pageOneOffsets.front(), log.pageSize);
  if (first.size() == log.pageSize && bigEndian(first, 24) == bigEndian(filePageOne, 24) + 1) return true;
  return std::any_of(log.pageOneOffsets.begin(), log.pageOneOffsets.end(),
                     [&](std::uint64_t offset) { return logFile.read(offset, log.pageSize) == filePageOne; });
}

}  // namespace platform::db::detail
