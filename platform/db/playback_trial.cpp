// Trying a write-ahead log or rollback journal on a private copy of its database file before SQLite
// plays it into the file itself (the journal is found by foreignJournal, file_checks.cpp).
//
// SQLite cannot tell whether the log or journal at a path belongs to the file at that path: a
// backup restored over a file, or a file copied in from elsewhere, meets whatever its predecessor
// left there, and the first open plays it in. Played into a copy first, a companion that is not the
// file's own mostly shows itself: the copy comes out damaged, or without tables the file had.
// Checked with integrity_check rather than quick_check: pages of two versions of one file read
// as sound b-trees often enough, and only the comparison of tables with their indexes tells them
// apart. Before that, a log is held against the file's change counter, which tells most logs begun
// on another file (logFitsFile) without a copy. What cannot be told apart is a log begun on a copy
// of this very file; what passes is left for SQLite to play, as it always was, so that the suite's
// own interrupted writes are recovered. A log with no committed transaction plays nothing.
#include "platform/db/file_checks.h"
#include "platform/db/log_frames.h"
#include "platform/db/raw_files.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::db::detail {

namespace {

namespace fs = std::filesystem;

// A log shorter than its header and one frame header holds nothing to play.
constexpr std::uint64_t kLogHeaderAndFrameHeader = 32 + 24;
// The byte of the log's index (-shm) on which SQLite's unix VFS has every connection that uses
// the log hold a read lock: the first to come finds it free and makes the index anew, playing the
// log; later ones find the index made.
constexpr off_t kIndexInUseByte = 128;
constexpr std::size_t kCopyChunk = 1 << 20;

// True when a connection of any process, this one included, uses the log, so that SQLite plays
// nothing when it opens the file. The lock is looked at from a child process: closing a
// descriptor of the index here would drop every lock this process holds on it, SQLite's included,
// and a lock test sees only other processes' locks. The child answers through a pipe, whoever
// reaps it.
bool logInUse(const fs::path& index) {
  if (::access(index.c_str(), F_OK) != 0) return false;
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return false;  // untold: the log is tried, which harms nothing
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls that are safe in the child of a program with threads.
    const int fd = ::open(index.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kIndexInUseByte;
    lock.l_len = 1;
    const char inUse = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? '1' : '0';
    [[maybe_unused]] const ssize_t written = ::write(answer[1], &inUse, 1);
    ::_exit(0);
  }
  ::close(answer[1]);
  char inUse = '0';
  if (child > 0)
    while (::read(answer[0], &inUse, 1) < 0 && errno == EINTR) {
    }
  ::close(answer[0]);
  if (child > 0)
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  return inUse == '1';
}

// Copies what `source` reads into a new file; the error's words when it cannot.
template <typename Source>
QString copyInto(const Source& source, const fs::path& target) {
  QFile file(QFile::decodeName(target.c_str()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.errorString();
  for (std::uint64_t offset = 0; offset < source.size(); offset += kCopyChunk) {
    const std::string bytes = source.read(offset, kCopyChunk);
    if (bytes.empty()) break;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) return file.errorString();
  }
  if (!file.flush()) return file.errorString();
  file.close();
  return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

// A connection of SQLite's own to a copy, closed at the end.
struct CopyConnection {
  sqlite3* db = nullptr;
  CopyConnection(const QByteArray& name, int flags) { sqlite3_open_v2(name.constData(), &db, flags, nullptr); }
  ~CopyConnection() { sqlite3_close_v2(db); }
  // The first column of every row; nullopt when the statement fails.
  std::optional<std::vector<QString>> rows(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
    std::vector<QString> values;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
      values.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return std::nullopt;
    return values;
  }
};

constexpr const char* kTables = "SELECT name FROM sqlite_master WHERE type = 'table'";

// The tables of the copy as the file alone holds them, read without looking beside it; none when
// the file alone cannot be read (a checkpoint cut short may have left it so).
std::set<QString> tablesOfTheFileAlone(const fs::path& copy) {
  const QByteArray uri = "file://" + QFile::encodeName(QString::fromStdString(copy.string())).toPercentEncoding("/") + "?mode=ro&immutable=1";
  const auto names = CopyConnection(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI).rows(kTables);
  return names ? std::set<QString>(names->begin(), names->end()) : std::set<QString>();
}

// True when the copy, with the log or journal beside it played in by the first statement, is whole
// and still has every table it had.
bool playsWhole(const fs::path& copy, const std::set<QString>& tablesBefore) {
  const CopyConnection played(QFile::encodeName(QString::fromStdString(copy.string())), SQLITE_OPEN_READWRITE);
  const auto verdict = played.rows("PRAGMA integrity_check");
  if (!verdict || verdict->size() != 1 || verdict->front() != QLatin1String("ok")) return false;
  const auto tables = played.rows(kTables);
  if (!tables) return false;
  const std::set<QString> after(tables->begin(), tables->end());
  return std::includes(after.begin(), after.end(), tablesBefore.begin(), tablesBefore.end());
}

Refusal cannotTry(const fs::path& companionPath, const QString& why) {
  const QString name = QFile::decodeName(companionPath.filename().c_str());
  return Refusal{0,
                 QStringLiteral("%1 beside it holds writes that are tried on a copy before they are played into it, and no copy "
                                "could be made: %2").arg(name, why),
                 QStringLiteral("%1 рядом с файлом содержит записи, которые сначала проверяются на копии, а копию сделать не "
                                "удалось: %2").arg(name, why)};
}

}  // namespace

std::optional<Refusal> tryPlayback(const DatabaseFile& database, const CompanionFile& companion, const std::filesystem::path& companionPath,
                                   const char* suffix, int code) {
  const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/playback-trial-XXXXXX"));
  if (!folder.isValid()) return cannotTry(companionPath, folder.errorString());
  const fs::path copy = fs::path(QFile::encodeName(folder.path()).toStdString()) / "trial.mdb";
  if (const QString error = copyInto(database, copy); !error.isEmpty()) return cannotTry(companionPath, error);
  const std::set<QString> tablesBefore = tablesOfTheFileAlone(copy);
  if (const QString error = copyInto(companion, fs::path(copy).concat(suffix)); !error.isEmpty()) return cannotTry(companionPath, error);
  if (playsWhole(copy, tablesBefore)) return std::nullopt;
  return companionRefusal(companionPath, code);
}

std::optional<Refusal> damagingLog(const std::filesystem::path& file) {
  // SQLite plays a log beside the file whatever its header says. Most files have none: the file
  // itself is opened only when one lies there.
  const fs::path logPath = companionOf(file, "-wal");
  const CompanionFile log(logPath);
  if (!log || log.size() <= kLogHeaderAndFrameHeader || logInUse(companionOf(file, "-shm"))) return std::nullopt;
  const LogContent content = committedContent(log);
  if (content.committedFrames == 0) return std::nullopt;
  const DatabaseFile database(companionOf(file, ""));
  if (!database) return std::nullopt;
  const std::string header = database.read(0, 28);
  if (header.size() == 28 && !logFitsFile(content, bigEndian(header, 24))) return companionRefusal(logPath, kDamagingLog);
  return tryPlayback(database, log, logPath, "-wal", kDamagingLog);
}

}  // namespace platform::db::detail
