// Looking at a database file right before each commit: no commit goes into a write-ahead log, and
// a commit that fails after its change reached the file is told by what the file holds.
//
// SQLite calls a connection's commit hook once the transaction holds the write lock and has read
// page 1, before it writes anything of the commit: the header then says truly which journal the
// commit goes into, and which change counter it begins on. The hook may not run statements on the
// connection, so it reads the header through the connection's own file.
#include "platform/db/commit_look.h"

#include "platform/db/journal_mode.h"
#include "platform/db/raw_files.h"

#include <filesystem>
#include <system_error>

namespace platform::db::detail {

namespace {

thread_local CommitWatch* innermost = nullptr;

// The header bytes the look needs: the file format versions (18, 19) and the change counter (24).
constexpr std::size_t kHeaderLooked = 28;

}  // namespace

CommitWatch::CommitWatch(sqlite3* db) : db_(db), outer_(innermost) { innermost = this; }

CommitWatch::~CommitWatch() { innermost = outer_; }

bool refuseCommit(sqlite3* db) {
  CommitLook look;
  const std::string header = fileHeader(db, kHeaderLooked);
  if (header.size() == kHeaderLooked) {
    look.made = true;
    look.changeCounter = bigEndian(header, 24);
    look.intoLog = headerSaysLog(header) && !leavingLog(db);
  }
  for (CommitWatch* watch = innermost; watch; watch = watch->outer_)
    if (watch->db_ == db) {
      watch->look = look;
      break;
    }
  return look.intoLog;
}

bool changeIsInFile(sqlite3* db, const CommitLook& look) {
  if (!look.made || look.intoLog) return false;
  const std::string header = fileHeader(db, kHeaderLooked);
  if (header.size() != kHeaderLooked || bigEndian(header, 24) != look.changeCounter + 1) return false;
  // A journal left beside the file would be played back by the next connection, undoing the change.
  const char* file = sqlite3_db_filename(db, "main");
  if (!file || !*file) return false;
  const std::filesystem::path journalFile = std::filesystem::path(file).concat("-journal");
  std::error_code ec;
  if (!std::filesystem::exists(journalFile, ec) && !ec) return true;
  const CompanionFile journal(journalFile);
  return journal && !startsWithJournalMagic(journal.read(0, kJournalMagicSize));
}

}  // namespace platform::db::detail
