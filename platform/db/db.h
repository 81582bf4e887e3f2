// The database layer: an ADO-like connection and static client-side recordset over SQLite,
// for the host's and the programs' database files (which keep their Jet names).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace platform::db {

class Connection;

namespace detail {
// The SQLite handle of a connection, for this layer's own classes only.
sqlite3* handleOf(const Connection& connection);
// What a connection keeps beside its handle for SQLite's callbacks (connection.cpp).
struct ConnectionState;
}  // namespace detail

// The languages failures are worded in: each program tells its users in theirs.
enum class Language { English, Russian };

// What a failure with an SQLite result code means to a user, for the causes that lie in the
// database file's state or place rather than in the statement that met them: "it is in use by
// another program", "it is read-only", "an unfinished write lies beside it, left by the
// program that wrote it", "it is damaged", "the disk is full" and a few more ("файл занят
// другой программой", ... in Russian); empty for the other codes (a statement SQLite refuses, say).
QString failureCause(int sqliteCode, Language language = Language::English);
// The result code of a damaged file (SQLITE_CORRUPT), for an error of a caller's own check
// that finds one.
inline constexpr int kDamagedFile = 11;
// Causes this layer finds before SQLite opens a file, as result codes of its own that extend
// SQLite's (code & 0xff is SQLite's primary code): kEmptyFile, a file of 0 bytes, is a damaged
// file ("it is empty"); kSpecialFileBeside, a file that cannot be opened (SQLITE_CANTOPEN) for
// what lies beside it in the place of its journal, write-ahead log or shared memory;
// kForeignJournal, a file in write-ahead-log mode that is not opened for a rollback journal
// beside it that is another database's (SQLITE_CANTOPEN); kDamagingLog and kDamagingJournal, a
// file that is not opened for a write-ahead log or a rollback journal beside it that is not its
// own, as its page 1 shows or as a copy of the file it was played into shows (SQLITE_CANTOPEN);
// kCutShortJournal, a file that is not opened for a rollback journal beside it that holds another
// program's change cut short and cannot show the file it began on (SQLITE_CANTOPEN); kUnprovenLog,
// a file that is not opened for a write-ahead log beside it whose committed changes cannot be shown
// to continue it (SQLITE_CANTOPEN); kNotProgramsDatabase, a statement that names a table the file
// lacks, as a file that is not (or no longer) the program's database lacks it (SQLITE_ERROR);
// kHeldInLog, a write refused because the file is kept in a write-ahead log (an earlier version's,
// or one another program switched it to while it was open), which another connection keeps open,
// and no write goes into such a log (SQLITE_BUSY).
inline constexpr int kEmptyFile = kDamagedFile | (64 << 8);
inline constexpr int kSpecialFileBeside = 14 | (64 << 8);
inline constexpr int kForeignJournal = 14 | (65 << 8);
inline constexpr int kDamagingLog = 14 | (66 << 8);
inline constexpr int kDamagingJournal = 14 | (67 << 8);
inline constexpr int kCutShortJournal = 14 | (68 << 8);
inline constexpr int kUnprovenLog = 14 | (69 << 8);
inline constexpr int kNotProgramsDatabase = 1 | (64 << 8);
inline constexpr int kHeldInLog = 5 | (64 << 8);

// The result code of a file that was moved or deleted while it was open (SQLite's
// SQLITE_READONLY_DBMOVED), for a check of a caller's own that finds one: a write then would go
// into a file nobody opens again.
inline constexpr int kMovedFile = 8 | (4 << 8);

// Causes of a failed read or write that SQLite reports as an I/O error or as damage, told by
// what the system or the file shows (code & 0xff stays SQLite's): kReadOnlyDisk, the disk turned
// read-only in the middle of the write (EROFS); kFileTooLarge, the file would grow past the
// largest size the system allows it (EFBIG: a limit of the process or of the file system);
// kOverwrittenFile, another file was copied over it while it was in use, so that what SQLite read
// mixed the two, while the file reads whole now. (Another file moved into its place is kMovedFile.)
inline constexpr int kReadOnlyDisk = 10 | (65 << 8);
inline constexpr int kFileTooLarge = 10 | (66 << 8);
inline constexpr int kOverwrittenFile = 11 | (65 << 8);

// The result code of a commit whose change is in the file, but the disk reported an error while
// making it durable (the sync after it failed): the change is saved and reads back, yet a power
// cut before the disk settles may still lose it. A caller tells it as saved, with that warning,
// and never as a save that did not happen (DbError::committed()).
inline constexpr int kCommittedNotDurable = 10 | (64 << 8);

// From the first call on, SQLite in this process opens nothing that could hold it waiting: its
// opens do not wait, and what they open is refused unless it is a file or a folder. A named
// pipe, a device or a socket is refused by the kind of what was opened, so a file swapped for
// one after any check by name is refused too. Every open of this layer calls it; a process that
// reaches SQLite another way (through the ODBC driver) calls it before its first connection.
void openOnlyRegularFiles();

// Why a file must not be opened as an existing database, found before SQLite is asked: it is no
// regular file ("it is a named pipe, not a regular file", ...), it is empty ("it is empty":
// SQLite would take it for a new database and write into it), a file in the place of its
// journal, write-ahead log or shared memory is no regular file or is a link ("x.mdb-wal beside it
// is a named pipe, not a regular file"), or the rollback journal or write-ahead log beside it, which SQLite
// would play into it, is another file's ("x.mdb-journal beside it is not this database's journal
// ..."); empty when none of these holds.
QString existingDatabaseRefusal(const std::filesystem::path& file);

// What a program does while a statement waits for another program's lock on a database file
// (up to the 5 s busy timeout, as long as the other program holds it): `began` when the wait
// begins, `waiting` every few milliseconds (at most 50) while it lasts, `ended` when the lock
// is let go or the wait is given up. A program with windows keeps them painted through these.
// The hooks must not use the connection that waits (SQLite forbids it); a statement that waits
// inside a hook counts as part of the wait that runs it and tells no hooks. Set by a program's
// main before its first connection; each is optional. The hooks run on the thread that waits.
struct LockWaitHooks {
  std::function<void()> began;
  std::function<void()> waiting;
  std::function<void()> ended;
};
void setLockWaitHooks(LockWaitHooks hooks);

// Every failure of this layer: a missing file, SQL that does not prepare, a locked or
// corrupt database, a refused table name. what() is readable by a user; a failure with a
// cause (failureCause) names the database file and the cause, never the statement.
class DbError : public std::runtime_error {
 public:
  // A failure worded in Russian as well: the whole sentence, and the reason alone.
  struct Russian {
    QString message;
    QString reason;
  };
  // sqliteWords: SQLite's own message on the failure, when SQLite worded it; for a cause this
  // layer finds before SQLite opens a file, its words.
  // englishReason: the reason in English where the caller words it itself (reason()).
  DbError(const QString& message, int sqliteCode = 0, const QString& sqliteWords = {}, Russian russian = {},
          const QString& englishReason = {});
  QString message() const { return QString::fromUtf8(what()); }
  // The message in a language: a failure in a file names the file once and the cause
  // ("Не удалось записать в базу данных <file>: файл занят другой программой"); one this layer
  // has no words for in that language keeps its English text after a lead-in.
  QString message(Language language) const;
  int sqliteCode() const { return code_; }
  // failureCause of the result code.
  QString cause() const { return failureCause(code_); }
  // Why it failed, in words without SQL: for a failure SQLite worded, its cause when it has
  // one, else SQLite's own words (a file beside it: the words naming that file); for a failure
  // worded by this layer or its caller, that sentence.
  QString reason() const;
  // The same in a language; in Russian, the English reason when there are no Russian words for it.
  QString reason(Language language) const;
  // Another program holds the file's lock, and did so for the whole wait ("it is in use by
  // another program"): an action stops here, for its next write to the file would wait again.
  bool inUse() const;
  // The statement was stopped because its connection's work was spent (Connection::limitWork).
  bool workSpent() const;
  // A text or blob was longer than its connection allows (Connection::limitValueLength).
  bool valueTooLong() const;
  // The change was committed and is in the file; only making it durable failed
  // (kCommittedNotDurable): the work is done, and the user is told it with the disk's warning.
  bool committed() const;

 private:
  int code_;
  QString sqliteWords_;
  Russian russian_;
  QString englishReason_;
};

// ADO DataTypeEnum codes, derived from a column's declared type.
enum AdoType : int {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
  adDate = 7, adBoolean = 11, adUnsignedTinyInt = 17, adBigInt = 20, adLongVarBinary = 205,
  adVarWChar = 202, adLongVarWChar = 203,
};
AdoType adoTypeFromDeclared(const QString& declaredType);

// The file a connection string names: the value of "Data Source=" or "DBQ=" (keys ignoring
// case; quotes or ODBC braces around the value removed; the last one wins); empty when
// neither is present.
QString databasePathFromConnectionString(const QString& connectionString);

// Quotes an identifier for SQL ("a""b"); for table names from outside, check them first with
// Connection::requireTable. DbError for a name holding a zero character.
QString quoteIdentifier(const QString& name);

// One open database file. Parameters are bound, never pasted into SQL: QString as text,
// integers, double, QByteArray as blob, bool as Jet stores it (True = -1, False = 0), QDate /
// QDateTime / QTime as "yyyy-MM-dd" / "yyyy-MM-dd HH:mm:ss" / "HH:mm:ss", a null QVariant as
// Null. Every connection has the SQL function ulower(x) (foldCase); it is for queries only:
// stored schema objects must not use it, so that other tools can open the files.
// A connection, and what reads through it, is used by one thread at a time.
class Connection {
 public:
  // Opens the file named by a Jet-style connection string or a plain path; host paths with
  // "\" or another letter case than on disk are resolved. A missing file is refused
  // (DbError), never created; so is a file that is not an SQLite database, and one beside which
  // lies a journal or log of another file. A 5 s busy timeout is set, because another program
  // may write the file meanwhile, or read it while this one would write; the open itself waits as
  // long for other programs' locks. The file keeps SQLite's rollback journal (one left in the
  // write-ahead log by an earlier version is switched back at its first write): between writes, a
  // database is one file that people may copy, restore or delete as they always have. Nothing is
  // written into a log: while another connection keeps the file in one, a write is refused at once
  // (DbError kHeldInLog, inUse()). Each commit is synced with the folder, so that a power cut right
  // after it cannot bring its deleted journal back and undo it.
  explicit Connection(const QString& connectionStringOrPath);
  // Opens a file by its path as it is (no connection-string parsing); same checks as above.
  static Connection openFile(const std::filesystem::path& file);
  // Opens a file for reading only: nothing done through it can change the file (not even the
  // journal mode). For sources that a program copies from and must leave untouched.
  static Connection openReadOnly(const QString& connectionStringOrPath);
  // Opens a file from outside (one the user hands over) for reading only, as openReadOnly
  // does, and leaves nothing beside it: a file in write-ahead-log mode with no log beside it is
  // read as it lies on disk, without the log and index files a reader would make and leave
  // (so it also opens from read-only media). One whose log holds another program's unfolded
  // write is read with it when its index is there, and refused (DbError, cause() "an
  // unfinished write lies beside it...") when it is not.
  static Connection openUntouched(const QString& connectionStringOrPath);
  // Creates a new empty database file (DbError when it exists already).
  static Connection create(const std::filesystem::path& file);
  // Opens a new database file (absent or empty) that this connection alone writes before
  // anyone else sees it, such as a temporary file renamed into place when complete: the
  // rollback journal is kept in memory (transactions still roll back), nothing is synced
  // until syncToDisk(), and the file stays in rollback-journal mode, one self-contained file.
  // A crash leaves that file unusable; use writeNewDatabase, which never shows it to anyone.
  static Connection createPrivate(const std::filesystem::path& file);
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // Forces everything committed so far onto the disk (for files written by createPrivate).
  void syncToDisk();

  // Runs one statement with bound parameters; returns the number of changed rows (0 for a
  // query). More than one statement, or a wrong number of parameters, is a DbError.
  int execute(const QString& sql, const QVariantList& params = {});
  // Runs several statements without parameters (schema scripts).
  void executeScript(const QString& sql);
  // First column of the first row, or an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});

  // begin() takes the write lock at once (BEGIN IMMEDIATE), waiting up to the busy timeout;
  // rollback() does nothing when no transaction is open, so error paths may always call it.
  // Prefer a Transaction (transaction.h), which rolls back by itself.
  // After some failures (a full disk, an I/O error, no memory) SQLite rolls the whole
  // transaction back by itself. From then until commit() or rollback(), nothing commits on its
  // own (a statement that would fails), and commit() undoes whatever ran meanwhile and fails
  // saying so: what begin() began is stored whole or not at all.
  void begin();
  void commit();
  void rollback();
  // True while a transaction is open and SQLite has not undone it by itself: a caller that goes
  // on after a failed statement asks this first.
  bool inTransaction() const;

  // Stops statements once this connection has run about `steps` steps of SQLite's virtual
  // machine in all (DbError with SQLITE_INTERRUPT): for files from outside, whose reads must
  // end whatever the file holds.
  void limitWork(qint64 steps);
  // Refuses every text or blob longer than `bytes` that a statement on this connection would
  // read or make (DbError, valueTooLong()): for files from outside, whose values a program
  // takes into memory and into its own databases.
  void limitValueLength(int bytes);

  // User tables (never sqlite_* ones), in the order the schema lists them.
  QStringList tableNames() const;
  // Column names in table order; empty for an absent table.
  QStringList columnNames(const QString& table) const;
  // Case-insensitive lookup (Cyrillic too) among tables and views; returns the name as the
  // schema writes it, empty when absent.
  QString findTable(const QString& name) const;
  // As findTable, but throws DbError("no table ...") when the table is absent.
  QString requireTable(const QString& name) const;
  // As requireTable, for a table the program's own file must hold: a file without it is not (or
  // no longer) the program's database (DbError kNotProgramsDatabase, worded in Russian too). One
  // that has it and that an earlier version left in the write-ahead log is switched back to the
  // rollback journal now, while the program is most likely alone with it (a connection opened
  // later, and one of another program, would keep it there, and every write would be refused).
  QString requireOwnTable(const QString& name) const;

  // Attaches another database file under a schema name, opened for reading only (nothing
  // done through this connection can change it), so that one statement copies rows across
  // files at SQLite's pace:
  //   own.attachReadOnly("src", sourcePath);
  //   own.execute("INSERT INTO main.t (a, b) SELECT a, b FROM src.t");
  // The file is found as openReadOnly finds it. DbError when it is missing or not an SQLite
  // database, when the schema name is taken, or inside a transaction (SQLite refuses there).
  void attachReadOnly(const QString& schema, const QString& connectionStringOrPath);
  // Detaches what attachReadOnly attached; DbError inside a transaction or for an unknown name.
  void detach(const QString& schema);

 private:
  friend sqlite3* detail::handleOf(const Connection&);
  // Takes over an open handle.
  Connection(std::filesystem::path file, sqlite3* db);
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  std::unique_ptr<detail::ConnectionState> state_;
};

enum class LockType { ReadOnly, Optimistic };

// Raised by a beforeEdit handler to refuse an edit quietly.
class EditRefused : public std::exception {
 public:
  const char* what() const noexcept override { return "edit refused"; }
};

// A static client-side result set. Rows are read at open; edits are written back to the
// source table by rowid when posted (Optimistic only, single-table selects).
// The Connection must stay open while the recordset lives.
//
// Editing follows data-aware cursors: setValue() starts an edit; moving, sorting, filtering,
// locating or addNew() posts a pending edit first. post() writes only the fields that were set
// and reads the row back (defaults, new keys); an appended row is shown after the last row
// until the next sort or filter. Edits are refused with a DbError saying why when the
// recordset is read-only or cannot be written back (several tables, DISTINCT, GROUP BY,
// compound selects, WITH, views, tables without rowid); computed fields cannot be set.
class Recordset {
 public:
  Recordset(Connection& connection, const QString& sql, const QVariantList& params = {},
            LockType lock = LockType::ReadOnly);
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;

  // Navigation over the visible rows (after sort and filter).
  int recordCount() const;
  bool eof() const;
  bool bof() const;
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  // 0-based index among visible rows; -1 when eof/bof; recordCount() while appending.
  int position() const;
  void setPosition(int index);  // DbError outside 0..recordCount()-1

  int fieldCount() const;
  QString fieldName(int index) const;
  AdoType fieldType(int index) const;
  int fieldIndex(const QString& name) const;  // ignoring case; -1 when absent

  // The current row's value by field name ignoring case; DbError for an unknown name or no row.
  QVariant value(const QString& field) const;
  QVariant value(int index) const;
  QString text(const QString& field) const;  // Null as ""
  // A field of a visible row (0..recordCount()-1) without moving to it: the cursor stays and a
  // pending edit is not posted, so views may read it at any time (while a post waits for a
  // lock, too); the row being edited reads with its pending values. Invalid outside the rows.
  QVariant valueAt(int row, int field) const;
  // Sets a value of the row being edited or appended (edit() is implied as in ADO).
  void setValue(const QString& field, const QVariant& value);

  // Moves to the first visible row whose field equals value (texts ignoring case, Cyrillic
  // included); returns false and leaves the position when none does.
  bool locate(const QString& field, const QVariant& value);

  // Client-side stable sort: "a, b DESC" (names ignoring case, [quoted] when they hold
  // blanks); Null first, numbers by value, texts ignoring case; empty restores the read
  // order. The cursor stays on its row.
  void sort(const QString& orderBy);
  // Client-side filter; keep() reads the candidate row through value()/text(). An empty
  // function shows all rows. The cursor stays on its row if shown, else goes to the first.
  void setFilter(std::function<bool(const Recordset&)> keep);

  void edit();
  void addNew();
  // Writes the edited or appended row (update by rowid / insert); nothing when not editing.
  // A row deleted by someone else since it was read is a DbError; the edit stays pending.
  void post();
  void cancel();        // drops pending changes
  // Deletes the current row from the table and the set (a row someone else deleted already
  // counts as deleted) and moves to the next row, or the new last one. While appending it
  // just drops the new row.
  void deleteCurrent();
  bool editing() const;

  // Events: beforeEdit may throw EditRefused; afterPost runs after a successful post.
  std::function<void(Recordset&)> beforeEdit;
  std::function<void(Recordset&)> afterPost;

 private:
  void rebuildVisible();

  struct Data;
  std::unique_ptr<Data> d;
};

// Compacts a database file in place (VACUUM), through its journal: on any failure, or when the
// program is killed meanwhile, the file keeps its content, and DbError is thrown. It waits for
// other programs' reads as any write does, and is refused as in use by another program after the
// busy timeout; connections of this process must not be reading the file meanwhile.
void compactDatabase(const std::filesystem::path& file);

// Writes a database file whole, for files that others receive (exports): fill() runs in one
// transaction on a private connection (Connection::createPrivate) to a new temporary file
// beside target; only when it returns is the file synced and renamed over target, with the
// permissions of the file it replaces (a new one gets those of any new file). On any failure
// target is unchanged, no temporary file stays, and the exception reaches the caller
// (DbError for the database and the rename).
void writeNewDatabase(const std::filesystem::path& target, const std::function<void(Connection&)>& fill);

// A database file that writeNewDatabase attaches read-only to fill()'s connection under a
// schema name (Connection::attachReadOnly), so that fill() copies from it with INSERT ... SELECT.
struct ReadOnlySource {
  QString schema;
  QString connectionStringOrPath;
};
// As above, with the sources attached before the transaction begins (SQLite attaches only
// outside one); their reads belong to that transaction, so fill() sees each source in one state.
void writeNewDatabase(const std::filesystem::path& target, const QList<ReadOnlySource>& sources,
                      const std::function<void(Connection&)>& fill);

// Lower-casing that covers Cyrillic; the same rule the SQL function ulower() applies.
QString foldCase(const QString& text);
// foldCase for a text held in UTF-8 (a cell as Reader::utf8 gives it, say): the folded UTF-8,
// either the text itself (plain ASCII already in lower case) or the result written into
// `buffer`, which is reused so that a plain ASCII key is folded without allocating.
QByteArrayView foldCaseUtf8(QByteArrayView utf8, QByteArray& buffer);
// foldCase's result in UTF-8.
QByteArray foldCaseToUtf8(const QString& text);

// ---- Telling a file from another put at its path; compacting only the one a program opened ----

// What tells a file from another put at its path meanwhile (renamed over it, restored from a
// backup, copied in after the old one was deleted): the device and the inode it lies on.
// No file has the identity of zeros, which a path with nothing at it gets.
struct FileIdentity {
  quint64 device = 0;
  quint64 inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at a path now (after the link a path may be).
FileIdentity fileIdentity(const std::filesystem::path& file);

// Compacts as compactDatabase does, but only the database a program opened as its own: the file
// at that path must still be `opened` and hold the table `ownTable`, looked at through the
// connection that compacts it, right before. Another file in its place (another program's
// database, a copy) is left byte for byte as it is: DbError naming the file and why
// (kNotProgramsDatabase for one without the table).
// Either compaction needs about the file's size in its folder, for the journal, and as much in
// SQLite's temporary folder, for the rebuilt copy (twice that where both lie on one disk): where a
// folder has less, it is not begun (DbError naming the folder, the room it has and the room
// needed), and the file stays as it is. The identity is compared before anything else, and again
// right before the file is rebuilt; another file is only read, its journal mode included.
void compactOwnDatabase(const std::filesystem::path& file, const QString& ownTable, const FileIdentity& opened);

}  // namespace platform::db
