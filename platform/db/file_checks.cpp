// What is looked at before SQLite opens a database file: the file itself, and what lies beside
// it under the names SQLite gives its journal, write-ahead log and shared memory.
#include "platform/db/file_checks.h"

#include "common/file_kind.h"
#include "platform/db/db.h"
#include "platform/db/journal_pages.h"
#include "platform/db/raw_files.h"
#include "platform/db/statement.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace platform::db {

namespace detail {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 3> kCompanionSuffixes = {"-journal", "-wal", "-shm"};

// How often the companions are looked at again while another program changes them.
constexpr int kLooksAtChangingFiles = 3;

std::uintmax_t linkCount(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t count = fs::hard_link_count(file, ec);
  return ec ? 1 : count;
}

// The file and its journal and log as the system describes them (all zero for one that is not
// there): what changes when anyone writes, replaces or removes one of them.
using FileState = std::array<std::int64_t, 5>;
using FilesState = std::array<FileState, 3>;

FilesState stateOf(const fs::path& file) {
  FilesState state{};
  const char* suffixes[] = {"", "-journal", "-wal"};
  for (std::size_t i = 0; i < state.size(); ++i) {
    struct stat status {};
    if (::stat(companionOf(file, suffixes[i]).c_str(), &status) == 0)
      state[i] = {std::int64_t(status.st_dev),
                  std::int64_t(status.st_ino),
                  std::int64_t(status.st_size),
                  std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                  std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
  }
  return state;
}

QString fileNameOf(const fs::path& file) { return QFile::decodeName(file.filename().native().c_str()); }

Refusal besideRefusal(const QString& name, common::FileKind kind) {
  return Refusal{kSpecialFileBeside, failureBeside(name, kind), failureBeside(name, kind, Language::Russian)};
}

enum class Belongs { Yes, No, CannotTell };

// Whether the journal's transaction began on this file. The page 1 it journalled holds the change
// counter it began on, C; every page 1 SQLite writes into the file in that transaction holds C + 1
// (as does its "valid for" number). So the file holds C and then the very page 1 the journal kept,
// or it holds C + 1 and, unless the transaction changed the schema (which page 1 begins), the same
// schema as that page 1. A backup restored over the file, or another file, holds something else;
// a file of C + 1 with another schema may be either, and is tried on a copy.
Belongs journalBelongs(const std::string& journalledPageOne, const DatabaseFile& database, const std::string& header) {
  const std::uint32_t began = changeCounter(journalledPageOne), counter = bigEndian(header, 24);
  const std::string pageOne = database.read(0, journalledPageOne.size());
  if (counter == began) return pageOne == journalledPageOne ? Belongs::Yes : Belongs::No;
  if (counter != began + 1 || bigEndian(header, 92) != counter || pageOne.size() != journalledPageOne.size())
    return Belongs::No;
  return pageOne.compare(100, std::string::npos, journalledPageOne, 100) == 0 ? Belongs::Yes : Belongs::CannotTell;
}

// True when playing the journal would leave the file as it is: it keeps the file's size, and every
// page it puts back is the file's own. So the journal of a write killed before its commit touched
// the file, where the transaction kept its pages in memory: SQLite journals page 1 before it
// writes anything else into the file at the commit.
bool putsBackWhatIsThere(const JournalContent& content, const CompanionFile& journal, const DatabaseFile& database) {
  if (std::uint64_t(content.pagesBefore) * content.pageSize != database.size()) return false;
  return std::all_of(content.played.begin(), content.played.end(), [&](const JournalContent::Played& played) {
    return journal.read(played.offset, content.pageSize) ==
           database.read(std::uint64_t(played.page - 1) * content.pageSize, content.pageSize);
  });
}

}  // namespace

std::optional<Refusal> specialFileBeside(const std::filesystem::path& file) {
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path beside = fs::path(file).concat(suffix);
    // A link there would have SQLite read, or write the database's own changes into, whatever
    // it leads to: another database's log, say. A hard link is such a link by another name.
    common::FileKind kind = common::fileKindOfLink(beside);
    if (kind != common::FileKind::SymbolicLink) kind = common::fileKind(beside);
    if (kind == common::FileKind::Regular && linkCount(beside) > 1) kind = common::FileKind::HardLink;
    if (kind == common::FileKind::Regular || kind == common::FileKind::Missing) continue;
    return besideRefusal(fileNameOf(beside), kind);
  }
  return std::nullopt;
}

std::optional<Refusal> foreignJournal(const std::filesystem::path& file) {
  const fs::path journalFile = companionOf(file, "-journal");
  const CompanionFile journal(journalFile);
  if (!journal) return std::nullopt;
  const JournalContent content = playedContent(journal);
  if (!content.taken) return std::nullopt;  // SQLite removes it unplayed
  const DatabaseFile database(companionOf(file, ""));
  // A journal beside a file that another program is writing is that program's, not yet left behind.
  if (!database || database.reservedByAnother()) return std::nullopt;
  const std::string header = database.read(0, 100);
  if (header.size() < 100) return std::nullopt;  // SQLite plays nothing into an empty file
  // The file keeps a write-ahead log: what SQLite leaves beside it is the journal of a switch of
  // its mode, which holds page 1, the page that says the mode, and changes nothing else.
  const bool logMode = headerSaysLog(header);
  const int code = logMode ? kForeignJournal : kDamagingJournal;
  const Belongs belongs = content.pageOne ? journalBelongs(*content.pageOne, database, header) : Belongs::CannotTell;
  if (belongs == Belongs::Yes) return std::nullopt;
  if (!content.pageOne && putsBackWhatIsThere(content, journal, database)) return std::nullopt;
  if (belongs == Belongs::No || logMode) return companionRefusal(journalFile, code);
  // Another program's large transaction writes pages into the file before it journals page 1 (this
  // layer's connections keep theirs in memory until the commit): such a journal cannot show the
  // file it began on, and a copy cannot tell either, for pages of an older backup of the same
  // database, or of another of the same shape, take the journal's as their own and read whole.
  // The program that made the change plays it back as its own.
  if (!content.pageOne) return companionRefusal(journalFile, kCutShortJournal);
  // One that changed the schema leaves another page 1 in the file: it is tried on a copy.
  return tryPlayback(database, journal, journalFile, "-journal", code, false);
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
  // Another program may open the file meanwhile, play what lay beside it and write on: a journal or
  // log refused is one that lies there still, as it lay when it was looked at.
  for (int look = 0; look < kLooksAtChangingFiles; ++look) {
    const FilesState before = stateOf(file);
    std::optional<Refusal> refusal = foreignJournal(file);
    if (!refusal) refusal = damagingLog(file);
    if (!refusal || stateOf(file) == before) return refusal;
  }
  return std::nullopt;  // another program keeps writing the file: what lies beside it is its own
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
