// Connections to database files: opening with the settings concurrent programs need,
// statements with bound parameters, transactions and schema lookups.
#include "common/hostpath.h"
#include "platform/db/commit_look.h"
#include "platform/db/connection_string.h"
#include "platform/db/file_checks.h"
#include "platform/db/journal_mode.h"
#include "platform/db/lock_wait.h"
#include "platform/db/raw_files.h"
#include "platform/db/statement.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <system_error>

namespace platform::db {

using detail::displayPath;
using detail::Statement;

sqlite3* detail::handleOf(const Connection& connection) { return connection.db_; }

bool DbError::inUse() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

bool DbError::workSpent() const { return (code_ & 0xff) == SQLITE_INTERRUPT; }

bool DbError::valueTooLong() const { return (code_ & 0xff) == SQLITE_TOOBIG; }

bool DbError::committed() const { return code_ == kCommittedNotDurable; }

QString quoteIdentifier(const QString& name) {
  if (name.contains(QChar(0)))
    throw DbError(QStringLiteral("the name \"%1\" holds a zero character").arg(name));
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// How a connection keeps its journal: shared files keep theirs beside them while a write runs
// (journal_mode.cpp tells why not a write-ahead log); a file written by one connection before
// anyone sees it keeps its rollback journal in memory and is not synced (the caller syncs once
// at the end).
enum class Journal { Shared, Private };

// Why a file could not be opened, as the words after "cannot open database <file>: ".
QString openFailure(const DbError& e) {
  const QString cause = detail::openFailureCause(e.sqliteCode(), Language::English);
  return cause.isEmpty() ? QString::fromUtf8(sqlite3_errstr(e.sqliteCode())) : cause;
}

// The failure of opening or attaching a file, from the failure met on the way.
DbError openFailed(detail::FileAction action, const std::filesystem::path& file, const DbError& e) {
  if ((e.sqliteCode() & 0xff) == SQLITE_CANTOPEN)
    return detail::fileFailure(action, displayPath(file), e.sqliteCode(), openFailure(e),
                               detail::cannotOpenCause(file, Language::English), detail::cannotOpenCause(file, Language::Russian));
  return detail::fileFailure(action, displayPath(file), e.sqliteCode(), openFailure(e), openFailure(e));
}

// The failure of a file refused before SQLite is asked to open it.
[[noreturn]] void refuse(detail::FileAction action, const std::filesystem::path& file, const detail::Refusal& refusal) {
  const DbError e = detail::fileFailure(action, displayPath(file), refusal.code, refusal.code ? refusal.words : QString(),
                                        refusal.words, refusal.russian);
  if (refusal.code) throw e;
  // A failure worded by this layer is its own reason (DbError::reason).
  throw DbError(e.message(), 0, {}, {e.message(Language::Russian), refusal.russian});
}

// DbError "cannot <action> database <file>: x.mdb-journal beside it is a named pipe, not a
// regular file" when a file in the place of a companion of the database is no regular file, and
// "... x.mdb-journal beside it is not this database's journal ..." when SQLite would play
// another file's journal into it.
void refuseWhatLiesBeside(const std::filesystem::path& file, detail::FileAction action) {
  if (const auto refusal = detail::refusalBeside(file)) refuse(action, file, *refusal);
}

// Opens and checks a database file; the handle is closed again on any failure.
// uri: the file as a URI with its query (fileUri), when the open needs one.
sqlite3* openDatabase(const std::filesystem::path& file, int flags, detail::FileAction action,
                      Journal journal = Journal::Shared, const QByteArray& uri = {}) {
  openOnlyRegularFiles();
  detail::sweepTrialsLeftBehind(file);
  // SQLite would refuse a special file too, but could only say that it cannot open something;
  // and it would play another file's journal back without a word.
  refuseWhatLiesBeside(file, action);
  detail::forgetRefusedOpens();
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time: SQLite need not lock it on every call.
  // URIs are understood so that attachReadOnly can ask for mode=ro; otherwise the file is named
  // by its absolute path, which SQLite never reads as a URI.
  const int rc = sqlite3_open_v2(uri.isEmpty() ? QFile::encodeName(displayPath(std::filesystem::absolute(file))).constData() : uri.constData(),
                                 &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  try {
    if (rc != SQLITE_OK) detail::throwSqlite(db, rc, QStringLiteral("cannot open"));
    sqlite3_extended_result_codes(db, 1);
    // Another program (the CAD stand-in) writes the same files: its locks are waited for.
    sqlite3_busy_handler(db, &detail::waitForLock, nullptr);
    detail::retryWhileLocked([db, journal, action] {
      // Reading the schema is what tells an SQLite file from any other file.
      Statement(db, QStringLiteral("PRAGMA schema_version")).run();
      // A shared file is not switched here: one left in the write-ahead log goes back to the
      // rollback journal at its first write (journal_mode.cpp), for until then it is only read and
      // may yet turn out to be no database of the program's. A transaction keeps its changed pages
      // in memory until it commits, rather than write some into the file before: SQLite journals
      // page 1 before anything else at the commit, so the journal of a write killed at any moment
      // tells the file it began on (file_checks.cpp), and a commit refused for a write-ahead log
      // has written nothing into it (commit_look.cpp).
      if (journal == Journal::Shared) {
        Statement(db, QStringLiteral("PRAGMA cache_spill=OFF")).run();
        // A commit ends when its journal is deleted; only EXTRA syncs the folder after that, so
        // that a power cut right after the commit cannot bring the journal back for the next open
        // to play, undoing the commit. Setting it reads the schema: a damaged one is told by the
        // first statement that reads, as before.
        try {
          Statement(db, QStringLiteral("PRAGMA synchronous=EXTRA")).run();
        } catch (const DbError& e) {
          if ((e.sqliteCode() & 0xff) != SQLITE_CORRUPT) throw;
        }
      }
      if (journal == Journal::Private) {
        // The file stays in rollback-journal mode: one self-contained file.
        Statement(db, QStringLiteral("PRAGMA journal_mode=MEMORY")).run();
        Statement(db, QStringLiteral("PRAGMA synchronous=OFF")).run();
        // Its own file only: a source attached later is read with normal locking, as any reader reads it.
        Statement(db, QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE")).run();
      }
      // A new file gets its first page at once: an empty file is no database to anyone who
      // opens it later (this layer refuses one), even when nothing is ever written into it.
      if (action == detail::FileAction::Create) Statement(db, QStringLiteral("PRAGMA user_version = 0")).run();
    });
    detail::registerCaseFolding(db);
  } catch (const DbError& e) {
    // The system's cause of a file SQLite could not open: one gone for a moment is no file this
    // user may not read.
    const int systemError = (e.sqliteCode() & 0xff) == SQLITE_CANTOPEN && db ? sqlite3_system_errno(db) : 0;
    sqlite3_close_v2(db);
    // What SQLite was refused, or what has been put in the file's place or beside it since the
    // checks above, is told for what it is; SQLite could only say that it cannot open something.
    if (const auto refusal = detail::refusalAfterFailure(file, action != detail::FileAction::Create, systemError))
      refuse(action, file, *refusal);
    throw openFailed(action, file, e);
  }
  return db;
}

// A file as an SQLite URI with a query ("mode=ro"), its path percent-encoded.
QByteArray fileUri(const std::filesystem::path& file, const char* query) {
  return "file://" + QFile::encodeName(displayPath(std::filesystem::absolute(file))).toPercentEncoding("/") + '?' + query;
}

// DbError "cannot <action> database <file>: file not found" (or "it is a folder", "it is a named
// pipe, not a regular file", ...) unless file is a regular file, links followed: SQLite would
// wait in open() or read() on a named pipe for as long as nothing writes into it. An empty file
// is refused too ("it is empty"): SQLite would open it as a new database, and write into it.
void requireFile(const std::filesystem::path& file, detail::FileAction action) {
  if (const auto refusal = detail::notAnExistingDatabase(file)) refuse(action, file, *refusal);
}

// Opens a file that must exist: SQLite is never asked to create it.
sqlite3* openExisting(const std::filesystem::path& file, int flags = SQLITE_OPEN_READWRITE) {
  requireFile(file, detail::FileAction::Open);
  return openDatabase(file, flags, detail::FileAction::Open);
}

// The file a connection string or path names, host paths resolved on disk.
std::filesystem::path resolvedFile(const QString& connectionStringOrPath) {
  return std::filesystem::path(common::hostpath::resolveCaseInsensitive(
      detail::databasePathFromConnectionStringOrPath(connectionStringOrPath)).toStdString());
}

}  // namespace

Connection::Connection(const QString& connectionStringOrPath) : Connection(openFile(resolvedFile(connectionStringOrPath))) {}

Connection Connection::openFile(const std::filesystem::path& file) { return Connection(file, openExisting(file)); }

Connection Connection::openReadOnly(const QString& connectionStringOrPath) {
  const std::filesystem::path file = resolvedFile(connectionStringOrPath);
  return Connection(file, openExisting(file, SQLITE_OPEN_READONLY));
}

namespace {

// A file in write-ahead-log mode says so in its header. It is read through SQLite, which keeps the
// locks this process holds on the file when it closes it (a descriptor of our own would drop
// them all) and opens no named pipe swapped in meanwhile; one it cannot read fails again, as it
// should, where it is opened for the caller.
bool inWalMode(const std::filesystem::path& file) {
  const detail::DatabaseFile database(file);
  return database && detail::headerSaysLog(database.read(0, 20));
}

}  // namespace

// A reader of a file in write-ahead-log mode makes a log and an index beside it, and cannot
// remove them when it closes (only a writer can fold the log into the file). A file with no log
// beside it, or an empty one, holds all its content itself: it is read as an unchanging file
// (SQLite's immutable), which needs nothing beside it and opens from read-only media too. That
// read takes no lock: it trusts that nobody writes the file meanwhile, as nobody writes a file
// handed over to be read. A log with content, the write of a program that has the file open or
// that ended before it folded its log in, is read as any reader reads it when its index is
// there, and is refused when it is not, for the index would be made and left.
Connection Connection::openUntouched(const QString& connectionStringOrPath) {
  const std::filesystem::path file = resolvedFile(connectionStringOrPath);
  requireFile(file, detail::FileAction::Open);
  if (!inWalMode(file)) return Connection(file, openExisting(file, SQLITE_OPEN_READONLY));
  std::error_code ec;
  const auto besideIt = [&](const char* suffix) { return std::filesystem::path(file.string() + suffix); };
  const auto logSize = std::filesystem::file_size(besideIt("-wal"), ec);
  if (ec || logSize == 0)
    return Connection(file, openDatabase(file, SQLITE_OPEN_READONLY, detail::FileAction::Open, Journal::Shared, fileUri(file, "mode=ro&immutable=1")));
  if (!std::filesystem::exists(besideIt("-shm"), ec))
    throw detail::fileFailure(detail::FileAction::Open, displayPath(file), SQLITE_READONLY_RECOVERY, failureCause(SQLITE_READONLY_RECOVERY));
  return Connection(file, openExisting(file, SQLITE_OPEN_READONLY));
}

Connection Connection::create(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec))
    throw DbError(QStringLiteral("cannot create database %1: the file exists already")
                      .arg(displayPath(file)));
  return Connection(file, openDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, detail::FileAction::Create));
}

Connection Connection::createPrivate(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) > 0 && !ec)
    throw DbError(QStringLiteral("cannot create database %1: the file is not empty").arg(displayPath(file)));
  return Connection(file, openDatabase(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, detail::FileAction::Create, Journal::Private));
}

void Connection::syncToDisk() {
  sqlite3_file* handle = nullptr;
  int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &handle);
  if (rc == SQLITE_OK && handle && handle->pMethods) rc = handle->pMethods->xSync(handle, SQLITE_SYNC_FULL);
  if (rc != SQLITE_OK) throw detail::fileFailure(detail::FileAction::Sync, displayPath(file_), rc, QString::fromUtf8(sqlite3_errmsg(db_)));
}

// Beside the handle, for SQLite's callbacks: it stays where it is while the Connection moves.
struct detail::ConnectionState {
  sqlite3* db = nullptr;
  bool began = false;       // begin() ran, and neither commit() nor rollback() since
  bool committing = false;  // commit() is running COMMIT
  bool undone = false;      // SQLite rolled back begin()'s transaction by itself
  qint64 checksLeft = 0;    // limitWork: progress checks left before statements are stopped
};

namespace {

// Refuses every commit while begin()'s transaction is meant to be open, except commit()'s own.
// Such a commit can only come after SQLite rolled that transaction back by itself: each later
// statement would then run as a transaction of its own and commit. Refuses as well every commit
// into a write-ahead log (commit_look.cpp).
int checkCommit(void* state) {
  const auto* s = static_cast<const detail::ConnectionState*>(state);
  if (s->began && !s->committing) return 1;
  return detail::refuseCommit(s->db) ? 1 : 0;
}

// Notes a rollback that neither commit() nor rollback() asked for: SQLite undid the transaction.
void noteRollback(void* state) {
  auto* s = static_cast<detail::ConnectionState*>(state);
  if (s->began && !s->committing) s->undone = true;
}

constexpr int kStepsPerCheck = 10000;

int stopWhenWorkIsSpent(void* state) { return --static_cast<detail::ConnectionState*>(state)->checksLeft < 0 ? 1 : 0; }

}  // namespace

Connection::Connection(std::filesystem::path file, sqlite3* db)
    : db_(db), file_(std::move(file)), state_(std::make_unique<detail::ConnectionState>()) {
  state_->db = db_;
  sqlite3_commit_hook(db_, &checkCommit, state_.get());
  sqlite3_rollback_hook(db_, &noteRollback, state_.get());
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)), state_(std::move(other.state_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    file_ = std::move(other.file_);
    state_ = std::move(other.state_);
  }
  return *this;
}

int Connection::execute(const QString& sql, const QVariantList& params) {
  Statement statement(db_, sql);
  statement.bind(params);
  return statement.run();
}

void Connection::executeScript(const QString& sql) {
  // The script's statements commit one by one: the file leaves the log before the first, and the
  // commit hook refuses any that would go into one all the same.
  if (sqlite3_get_autocommit(db_)) {
    detail::refuseWriteIfMoved(db_);
    if (detail::fileKeepsLog(db_) && !detail::leaveLog(db_)) detail::refuseHeldInLog(db_);
  }
  detail::CommitWatch watch(db_);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
  detail::lockWaitOver();
  if (rc != SQLITE_OK) {
    const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(error);
    if (rc == SQLITE_CONSTRAINT_COMMITHOOK && watch.look.intoLog) detail::refuseHeldInLog(db_);
    if ((rc & 0xff) == SQLITE_IOERR && detail::changeIsInFile(db_, watch.look))
      throw detail::committedNotDurable(displayPath(file_));
    throw DbError(QStringLiteral("cannot run the SQL script on %1: %2").arg(displayPath(file_), message),
                  detail::causeCode(db_, rc, watch.look));
  }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
  Statement statement(db_, sql);
  statement.bind(params);
  return statement.step() ? statement.column(0) : QVariant();
}

// IMMEDIATE takes the write lock at once, so a concurrent writer makes us wait (busy timeout)
// instead of failing half way through the transaction. With the lock taken SQLite has read page 1
// and followed the file into the write-ahead log if it is there now (switched since it was last
// read, say): the transaction is then given up before it writes anything, and begun again once the
// file is back in the rollback journal.
void Connection::begin() {
  for (bool switched = false;; switched = true) {
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    if (!detail::fileKeepsLog(db_)) break;
    execute(QStringLiteral("ROLLBACK"));
    if (switched || !detail::leaveLog(db_)) detail::refuseHeldInLog(db_);
  }
  state_->began = true;
  state_->undone = false;
}

void Connection::commit() {
  if (state_->began && state_->undone) {
    // What ran after SQLite undid the transaction may have begun another (a savepoint does):
    // it goes too.
    rollback();
    throw detail::fileFailure(detail::FileAction::Write, displayPath(file_), SQLITE_ABORT_ROLLBACK, {},
                              QStringLiteral("SQLite undid the whole transaction after a failed statement, so nothing of it is stored"),
                              QStringLiteral("после сбоя SQLite отменил всю транзакцию, из неё ничего не сохранено"));
  }
  detail::refuseWriteIfMoved(db_);  // the caller rolls back what it wrote into the file gone from its path
  state_->committing = true;
  try {
    execute(QStringLiteral("COMMIT"));
  } catch (const DbError&) {
    state_->committing = false;
    state_->began = !sqlite3_get_autocommit(db_);  // a refused COMMIT leaves the transaction open for rollback()
    throw;
  }
  state_->committing = false;
  state_->began = false;
}

// Safe to call when no transaction is open (error paths do).
void Connection::rollback() {
  state_->began = false;
  state_->undone = false;
  if (!sqlite3_get_autocommit(db_)) execute(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const { return !sqlite3_get_autocommit(db_) && !state_->undone; }

void Connection::limitWork(qint64 steps) {
  state_->checksLeft = steps / kStepsPerCheck;
  sqlite3_progress_handler(db_, kStepsPerCheck, &stopWhenWorkIsSpent, state_.get());
}

void Connection::limitValueLength(int bytes) { sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, bytes); }

namespace {

QStringList schemaNames(sqlite3* db, const char* types) {
  Statement statement(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN (%1) "
                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                         "ORDER BY rowid")
                              .arg(QLatin1String(types)));
  QStringList names;
  while (statement.step()) names << statement.column(0).toString();
  return names;
}

}  // namespace

QStringList Connection::tableNames() const { return schemaNames(db_, "'table'"); }

QStringList Connection::columnNames(const QString& table) const {
  Statement statement(db_, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
  statement.bind({table});
  QStringList names;
  while (statement.step()) names << statement.column(0).toString();
  return names;
}

// Views count too: a caller may select from them like from a table.
QString Connection::findTable(const QString& name) const {
  const QString wanted = foldCase(name);
  for (const QString& candidate : schemaNames(db_, "'table','view'"))
    if (foldCase(candidate) == wanted) return candidate;
  return {};
}

QString Connection::requireTable(const QString& name) const {
  const QString found = findTable(name);
  if (found.isEmpty())
    throw DbError(QStringLiteral("no table \"%1\" in database %2").arg(name, displayPath(file_)));
  return found;
}

QString Connection::requireOwnTable(const QString& name) const {
  const QString found = findTable(name);
  if (found.isEmpty()) throw detail::notProgramsDatabase(displayPath(file_), name);
  detail::useRollbackJournalNow(db_);
  return found;
}

void Connection::attachReadOnly(const QString& schema, const QString& connectionStringOrPath) {
  const std::filesystem::path file = resolvedFile(connectionStringOrPath);
  const QString what = QStringLiteral("cannot attach database %1").arg(displayPath(file));
  requireFile(file, detail::FileAction::Attach);
  refuseWhatLiesBeside(file, detail::FileAction::Attach);
  const QByteArray uri = fileUri(file, "mode=ro");
  const QString name = quoteIdentifier(schema);
  try {
    Statement attach(db_, QStringLiteral("ATTACH DATABASE ? AS %1").arg(name));
    attach.bind({QString::fromUtf8(uri)});
    attach.run();
  } catch (const DbError& e) {
    throw DbError(what + QStringLiteral(": ") + e.message(), e.sqliteCode());
  }
  try {
    // Reading the schema tells an SQLite file from any other.
    Statement(db_, QStringLiteral("PRAGMA %1.schema_version").arg(name)).run();
  } catch (const DbError& e) {
    detach(schema);
    throw openFailed(detail::FileAction::Attach, file, e);
  }
}

void Connection::detach(const QString& schema) {
  execute(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(schema)));
}

}  // namespace platform::db
