// What is looked at before SQLite opens a database file: the file itself, and what lies beside
// it under the names SQLite gives its journal, write-ahead log and shared memory.
#include "platform/db/file_checks.h"

#include "common/file_kind.h"
#include "platform/db/db.h"
#include "platform/db/raw_files.h"
#include "platform/db/statement.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

namespace platform::db {

namespace detail {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 3> kCompanionSuffixes = {"-journal", "-wal", "-shm"};

QString fileNameOf(const fs::path& file) { return QFile::decodeName(file.filename().native().c_str()); }

Refusal besideRefusal(const QString& name, common::FileKind kind) {
  return Refusal{kSpecialFileBeside, failureBeside(name, kind), failureBeside(name, kind, Language::Russian)};
}

// Page 1 as the journal of a switch to the write-ahead log keeps it: the same as the file's page 1
// but for the file format versions (bytes 18, 19) and what each commit writes into the header (the
// change counter at 24, the counter and SQLite version at 92 to 99).
bool samePageOneApartFromMode(const std::string& journalled, const std::string& current) {
  if (journalled.size() != current.size() || current.size() < 100) return false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const bool modeByte = i == 18 || i == 19 || (i >= 24 && i < 28) || (i >= 92 && i < 100);
    if (!modeByte && journalled[i] != current[i]) return false;
  }
  return true;
}

// True for the journal that SQLite leaves when a switch of the file from its rollback journal to
// the write-ahead log is cut short after page 1 was written: it restores page 1 alone, as it was
// but for its mode, and keeps the file's size. Playing it back harms nothing; the next open
// switches the file again. `journalHeader` starts with the journal magic.
bool isSwitchToLogJournal(const DatabaseFile& database, const std::string& databaseHeader, const CompanionFile& journal,
                          const std::string& journalHeader) {
  const std::uint32_t records = bigEndian(journalHeader, 8), pagesBefore = bigEndian(journalHeader, 16),
                      sectorSize = bigEndian(journalHeader, 20), pageSize = bigEndian(journalHeader, 24);
  const std::uint32_t databasePageSize = bigEndian(databaseHeader, 16, 2) == 1 ? 65536 : bigEndian(databaseHeader, 16, 2);
  const bool powerOfTwo = sectorSize >= 32 && sectorSize <= 65536 && (sectorSize & (sectorSize - 1)) == 0;
  if (!powerOfTwo || pageSize != databasePageSize || pageSize < 512) return false;
  // Playback first cuts the file to the size the journal recorded.
  if (pagesBefore != (database.size() + pageSize - 1) / pageSize) return false;
  const std::uint64_t recordSize = std::uint64_t(pageSize) + 8, start = sectorSize;
  // A journal written without syncing counts its records by its size.
  const std::uint64_t count = records == 0xffffffffu ? (journal.size() > start ? (journal.size() - start) / recordSize : 0) : records;
  const std::string pageOne = database.read(0, pageSize);
  std::uint64_t end = start;
  for (std::uint64_t i = 0; i < count; ++i, end += recordSize) {
    const std::string record = journal.read(end, std::size_t(recordSize));
    if (record.size() < recordSize) break;  // playback stops at the end of the file
    if (bigEndian(record, 0) != 1 || !samePageOneApartFromMode(record.substr(4, pageSize), pageOne)) return false;
  }
  // Playback goes on with a further part of the journal when one starts at the next sector.
  const std::uint64_t next = (end + sectorSize - 1) / sectorSize * sectorSize;
  return !startsWithJournalMagic(journal.read(next, kJournalMagicSize));
}

}  // namespace

std::optional<Refusal> specialFileBeside(const std::filesystem::path& file) {
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path beside = fs::path(file).concat(suffix);
    // A link there would have SQLite read, or write the database's own changes into, whatever
    // it leads to: another database's log, say.
    common::FileKind kind = common::fileKindOfLink(beside);
    if (kind != common::FileKind::SymbolicLink) kind = common::fileKind(beside);
    if (kind == common::FileKind::Regular || kind == common::FileKind::Missing) continue;
    return besideRefusal(fileNameOf(beside), kind);
  }
  return std::nullopt;
}

std::optional<Refusal> foreignJournal(const std::filesystem::path& file) {
  const fs::path journalFile = companionOf(file, "-journal");
  // SQLite plays back only what starts with its journal's magic number (a journal whose first
  // byte is 0 is none; one with other bytes it removes without playing anything).
  const CompanionFile journal(journalFile);
  if (!journal) return std::nullopt;
  const std::string journalHeader = journal.read(0, 28);
  if (journalHeader.size() < 28 || !startsWithJournalMagic(journalHeader)) return std::nullopt;
  const DatabaseFile database(companionOf(file, ""));
  // A journal beside a file that another program is writing is that program's, not yet left behind.
  if (!database || database.reservedByAnother()) return std::nullopt;
  const std::string header = database.read(0, 100);
  if (header.size() < 100) return std::nullopt;
  if (!headerSaysLog(header)) return tryPlayback(database, journal, journalFile, "-journal", kDamagingJournal);
  if (isSwitchToLogJournal(database, header, journal, journalHeader)) return std::nullopt;
  return companionRefusal(journalFile, kForeignJournal);
}

Refusal companionRefusal(const std::filesystem::path& companionPath, int code) {
  const QString name = fileNameOf(companionPath);
  return Refusal{code, namingCause(code, name, Language::English), namingCause(code, name, Language::Russian)};
}

std::filesystem::path companionOf(const std::filesystem::path& file, const char* suffix) {
  std::error_code ec;
  const fs::path real = fs::canonical(file, ec);
  return fs::path(ec ? file : real).concat(suffix);
}

std::optional<Refusal> refusalAfterFailure(const std::filesystem::path& file, bool fileMustExist, int systemError) {
  if (const std::optional<RefusedOpen> refused = lastRefusedOpen()) {
    const QString name = fileNameOf(refused->path);
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (name == fileNameOf(file) || (!ec && name == fileNameOf(real)))
      return Refusal{0, QLatin1String(common::notRegularFileReason(refused->kind)), common::notRegularFileReasonRu(refused->kind)};
    return besideRefusal(name, refused->kind);
  }
  if (fileMustExist) {
    if (std::optional<Refusal> refusal = notAnExistingDatabase(file)) return refusal;
    if (systemError == ENOENT) return Refusal{0, QLatin1String(common::notRegularFileReason(common::FileKind::Missing)), notFoundCause(Language::Russian)};
    if (systemError == ELOOP)
      return Refusal{0, QLatin1String(common::notRegularFileReason(common::FileKind::LinkLoop)), common::notRegularFileReasonRu(common::FileKind::LinkLoop)};
  }
  return specialFileBeside(file);
}

std::optional<Refusal> refusalBeside(const std::filesystem::path& file) {
  if (std::optional<Refusal> refusal = specialFileBeside(file)) return refusal;
  if (std::optional<Refusal> refusal = foreignJournal(file)) return refusal;
  return damagingLog(file);
}

std::optional<Refusal> notAnExistingDatabase(const std::filesystem::path& file) {
  const common::FileKind kind = common::fileKind(file);
  if (const char* reason = common::notRegularFileReason(kind)) {
    const QString russian = kind == common::FileKind::Missing ? notFoundCause(Language::Russian) : common::notRegularFileReasonRu(kind);
    return Refusal{0, QLatin1String(reason), russian};
  }
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) == 0 && !ec)
    return Refusal{kEmptyFile, failureCause(kEmptyFile), failureCause(kEmptyFile, Language::Russian)};
  return std::nullopt;
}

}  // namespace detail

QString existingDatabaseRefusal(const std::filesystem::path& file) {
  std::optional<detail::Refusal> refusal = detail::notAnExistingDatabase(file);
  if (!refusal) refusal = detail::refusalBeside(file);
  return refusal ? refusal->words : QString();
}

}  // namespace platform::db
