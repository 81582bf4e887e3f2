// Trying a write-ahead log or rollback journal on a private copy of its database file before SQLite
// plays it into the file itself (the journal is found by foreignJournal, file_checks.cpp).
//
// SQLite cannot tell whether the log or journal at a path belongs to the file at that path: a
// backup restored over a file, or a file copied in from elsewhere, meets whatever its predecessor
// left there, and the first open plays it in. A journal mostly tells by the page 1 it holds
// (file_checks.cpp); a left-over log must prove by its page 1 that it continues the file
// (logContinuesFile), for the programs keep no log of their own and a log without page 1 proves
// nothing. What passes, and a journal that cannot tell, is played into a copy first: a companion
// that is not the file's own mostly shows itself there, the copy coming out damaged or without
// tables the file had. Checked with integrity_check rather than quick_check: pages of two versions
// of one file read as sound b-trees often enough, and only the comparison of tables with their
// indexes tells them apart. A log with no committed transaction plays nothing.
//
// The copy goes into the temporary folder, or into the database's own folder when that one is
// missing or has no room; its maker holds a lock on a file in it, so that a trial cut short (the
// program killed) leaves nothing for long: the next trial, or the next program's first open,
// removes what no living maker holds.
#include "platform/db/file_checks.h"
#include "platform/db/lock_wait.h"
#include "platform/db/log_frames.h"
#include "platform/db/raw_files.h"
#include "platform/db/stale_temporaries.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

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

// Whether a connection of any process, this one included, uses a log: SQLite plays nothing into
// the file then.
enum class LogUse { Unused, InUse, Untold };

// The lock is looked at from a child process: closing a descriptor of the index here would drop
// every lock this process holds on it, SQLite's included, and a lock test sees only other
// processes' locks. The child answers through a pipe, whoever reaps it. Without a pipe or a child
// (the descriptors or processes of the system spent) the answer is untold: neither answer may be
// taken for it, for one lets another program's log be refused and the other lets a left-over log
// reach SQLite unchecked.
LogUse logUse(const fs::path& index) {
  if (::access(index.c_str(), F_OK) != 0) return LogUse::Unused;
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return LogUse::Untold;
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
  char inUse = 0;
  if (child > 0)
    while (::read(answer[0], &inUse, 1) < 0 && errno == EINTR) {
    }
  ::close(answer[0]);
  if (child > 0)
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  if (inUse == '1') return LogUse::InUse;
  return inUse == '0' ? LogUse::Unused : LogUse::Untold;
}

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Copies what `source` reads into a new file, telling `work` between pieces; the system's words on
// the failure when it cannot.
template <typename Source>
QString copyInto(const Source& source, const fs::path& target, LongWork& work) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return systemWords(errno);
  int error = 0;
  for (std::uint64_t offset = 0; offset < source.size() && !error; offset += kCopyChunk) {
    work.tick();
    const std::string bytes = source.read(offset, kCopyChunk);
    if (bytes.empty()) break;
    for (std::size_t written = 0; written < bytes.size() && !error;) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n > 0)
        written += std::size_t(n);
      else if (n == 0 || errno != EINTR)
        error = n == 0 ? ENOSPC : errno;
    }
  }
  if (::close(fd) != 0 && !error) error = errno;
  return error ? systemWords(error) : QString();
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

// Table names compare as SQLite compares them, ignoring the letter case of ASCII letters: a table
// replaced under another spelling is no table lost.
constexpr const char* kTables = "SELECT lower(name) FROM sqlite_master WHERE type = 'table'";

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

Refusal cannotTry(const fs::path& companionPath, const QString& why, const QString& whyRussian) {
  const QString name = QFile::decodeName(companionPath.filename().c_str());
  return Refusal{
      0,
      QStringLiteral("%1 beside it holds writes that are tried on a copy before they are played into it, and no copy "
                     "could be made: %2")
          .arg(name, why),
      QStringLiteral("%1 рядом с файлом содержит записи, которые сначала проверяются на копии, а копию сделать не "
                     "удалось: %2")
          .arg(name, whyRussian)};
}

// The refusal of a log whose use could not be looked at.
Refusal untoldUse(const fs::path& logPath) {
  const QString name = QFile::decodeName(logPath.filename().c_str());
  return Refusal{
      0, QStringLiteral("could not tell whether another program uses %1: close other programs and try again").arg(name),
      QStringLiteral("не удалось установить, использует ли другая программа %1: закройте другие программы и "
                     "повторите")
          .arg(name)};
}

QString shown(const fs::path& path) { return QFile::decodeName(path.c_str()); }
}  // namespace

QString roomSize(std::uint64_t bytes, bool roundUp, Language language) {
  const bool kilobytes = bytes < (1u << 20);
  const int shift = kilobytes ? 10 : 20;
  const std::uint64_t units = roundUp ? (bytes + (std::uint64_t(1) << shift) - 1) >> shift : bytes >> shift;
  const bool russian = language == Language::Russian;
  return QString::number(units) + (kilobytes ? (russian ? QStringLiteral(" КБ") : QStringLiteral(" KB"))
                                             : (russian ? QStringLiteral(" МБ") : QStringLiteral(" MB")));
}

namespace {

// The names of trial folders: in the temporary folder, and hidden in a database's own folder.
constexpr const char* kTrialPrefix = "playback-trial-";
constexpr const char* kHiddenTrialPrefix = ".playback-trial-";
constexpr const char* kMakerLock = "maker.lock";

// True when no process holds the lock of the folder's maker: a folder from a trial cut short.
bool makerGone(const fs::path& folder) {
  const int fd = ::open((folder / kMakerLock).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT;  // a folder of an earlier version, which took no lock
  const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return gone;
}

// Removes the trial folders in `parent` that killed trials left behind.
void sweepTrialFolders(const fs::path& parent) {
  static const QRegularExpression name(QStringLiteral("^\\.?playback-trial-[A-Za-z0-9]{6}$"));
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statEc;
    if (!name.match(QFile::decodeName(it->path().filename().c_str())).hasMatch() || !it->is_directory(statEc) ||
        it->is_symlink(statEc))
      continue;
    const auto written = fs::last_write_time(it->path(), statEc);
    if (statEc || writtenAMomentAgo(written) || !makerGone(it->path())) continue;
    fs::remove_all(it->path(), statEc);
  }
}

// A folder for one trial, removed with everything in it when the trial ends. Its maker holds a
// lock on a file in it for as long as it lives (flock, which SQLite's own locks do not touch).
class TrialFolder {
 public:
  TrialFolder(const fs::path& parent, const char* prefix) {
    std::string name = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(name.data())) {
      error_ = errno;
      return;
    }
    path_ = name;
    lock_ = ::open((path_ / kMakerLock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) error_ = errno;
  }
  ~TrialFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
    if (lock_ >= 0) ::close(lock_);
  }
  TrialFolder(const TrialFolder&) = delete;
  TrialFolder& operator=(const TrialFolder&) = delete;

  // 0 when the folder is made and held; else the system's error number.
  int error() const { return error_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  int lock_ = -1;
  int error_ = 0;
};

// The folder TMPDIR names, or /tmp; QDir::tempPath() alone names none when TMPDIR names a missing one.
fs::path temporaryFolder() {
  QString folder = QDir::tempPath();
  if (folder.isEmpty()) folder = qEnvironmentVariable("TMPDIR");
  return fs::path(QFile::encodeName(folder).toStdString());
}

// Why a folder cannot take a copy of `bytes` bytes, in English and in Russian; empty when it can.
std::pair<QString, QString> noRoomIn(const fs::path& folder, std::uint64_t bytes) {
  std::error_code ec;
  if (!fs::exists(folder, ec))
    return {QStringLiteral("the folder %1 does not exist").arg(shown(folder)),
            QStringLiteral("папка %1 не существует").arg(shown(folder))};
  if (!fs::is_directory(folder, ec))
    return {QStringLiteral("%1 is no folder").arg(shown(folder)), QStringLiteral("%1 — не папка").arg(shown(folder))};
  const fs::space_info space = fs::space(folder, ec);
  if (ec || space.available >= bytes) return {};
  return {QStringLiteral("%1 has %2 free, and the copy needs %3")
              .arg(shown(folder), roomSize(space.available, false, Language::English), roomSize(bytes, true, Language::English)),
          QStringLiteral("в %1 свободно %2, а для копии нужно %3")
              .arg(shown(folder), roomSize(space.available, false, Language::Russian), roomSize(bytes, true, Language::Russian))};
}

}  // namespace

std::optional<Refusal> tryPlayback(const DatabaseFile& database, const CompanionFile& companion,
                                   const std::filesystem::path& companionPath, const char* suffix, int code,
                                   bool tablesMustStay) {
  LongWork work;
  // Playing the companion into the copy may add as much again to it.
  const std::uint64_t bytes = database.size() + 2 * companion.size() + (1 << 20);
  const fs::path databaseFolder = fs::absolute(companionPath).parent_path();
  const auto inTemporary = noRoomIn(temporaryFolder(), bytes);
  const auto inOwn = inTemporary.first.isEmpty() ? inTemporary : noRoomIn(databaseFolder, bytes);
  if (!inOwn.first.isEmpty())
    return cannotTry(companionPath, inTemporary.first + QStringLiteral("; ") + inOwn.first,
                     inTemporary.second + QStringLiteral("; ") + inOwn.second);
  const fs::path parent = inTemporary.first.isEmpty() ? temporaryFolder() : databaseFolder;
  sweepTrialFolders(parent);
  const TrialFolder folder(parent, parent == databaseFolder ? kHiddenTrialPrefix : kTrialPrefix);
  const auto failedIn = [&](const QString& why) {
    return cannotTry(companionPath, QStringLiteral("%1: %2").arg(shown(parent), why),
                     QStringLiteral("%1: %2").arg(shown(parent), why));
  };
  if (folder.error()) return failedIn(systemWords(folder.error()));
  const fs::path copy = folder.path() / "trial.mdb";
  if (const QString error = copyInto(database, copy, work); !error.isEmpty()) return failedIn(error);
  const std::set<QString> tablesBefore = tablesMustStay ? tablesOfTheFileAlone(copy) : std::set<QString>();
  if (const QString error = copyInto(companion, fs::path(copy).concat(suffix), work); !error.isEmpty())
    return failedIn(error);
  work.tick();
  if (playsWhole(copy, tablesBefore)) return std::nullopt;
  return companionRefusal(companionPath, code);
}

void sweepTrialsLeftBehind(const std::filesystem::path& databaseFile) {
  // Once in a process for each folder: a folder's own hidden trials are made only by trials there,
  // which sweep it again first.
  static std::mutex mutex;
  static std::set<fs::path> swept;
  std::error_code ec;
  const fs::path databaseFolder = fs::absolute(databaseFile, ec).parent_path();
  std::vector<fs::path> folders;
  {
    const std::lock_guard lock(mutex);
    for (const fs::path& folder : {temporaryFolder(), databaseFolder})
      if (!folder.empty() && swept.insert(folder).second) folders.push_back(folder);
  }
  for (const fs::path& folder : folders) sweepTrialFolders(folder);
}

std::optional<Refusal> damagingLog(const std::filesystem::path& file) {
  // SQLite plays a log beside the file whatever its header says. Most files have none: the file
  // itself is opened only when one lies there.
  const fs::path logPath = companionOf(file, "-wal");
  const CompanionFile log(logPath);
  if (!log || log.size() <= kLogHeaderAndFrameHeader) return std::nullopt;
  const LogUse use = logUse(companionOf(file, "-shm"));
  if (use == LogUse::InUse) return std::nullopt;
  // Whether the log is another program's, which that program plays, or one left behind, which
  // SQLite would play unchecked, is not known: it goes to neither.
  if (use == LogUse::Untold) return untoldUse(logPath);
  const LogContent content = committedContent(log);
  if (content.committedFrames == 0) return std::nullopt;
  const DatabaseFile database(companionOf(file, ""));
  if (!database) return std::nullopt;
  if (content.pageOneOffsets.empty()) return companionRefusal(logPath, kUnprovenLog);
  if (!logContinuesFile(content, log, database.read(0, content.pageSize)))
    return companionRefusal(logPath, kDamagingLog);
  return tryPlayback(database, log, logPath, "-wal", kDamagingLog);
}

}  // namespace platform::db::detail
