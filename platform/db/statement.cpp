// Prepared statements: QVariant parameters in, QVariant cells out, SQLite errors as DbError.
#include "platform/db/statement.h"

#include "platform/db/journal_mode.h"
#include "platform/db/lock_wait.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cerrno>
#include <limits>
#include <optional>

namespace platform::db::detail {

namespace {

// SQL shown in messages: long scripts are cut so the message stays readable.
QString shortSql(const QString& sql) {
  const QString s = sql.simplified();
  return s.size() <= 200 ? s : s.left(200) + QStringLiteral("…");
}

// The file of a connection, and those attached to it ("a.mdb or b.mdb"): SQLite does not say
// which of them a failure lies in.
QString filesOf(sqlite3* db) {
  QStringList files;
  for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i)
    if (const char* file = sqlite3_db_filename(db, schema); file && *file) files.append(QString::fromUtf8(file));
  return files.join(QStringLiteral(" or "));
}

struct MissingTable {
  QString file;
  QString table;
};

// The file and table of SQLite's "no such table: [schema.]table", when the file is one on disk.
std::optional<MissingTable> missingTable(sqlite3* db, int code) {
  static const QLatin1String kNoSuchTable("no such table: ");
  const QString words = QString::fromUtf8(sqlite3_errmsg(db));
  if ((code & 0xff) != SQLITE_ERROR || !words.startsWith(kNoSuchTable)) return std::nullopt;
  QString table = words.mid(kNoSuchTable.size()), schema = QStringLiteral("main");
  if (const qsizetype dot = table.indexOf(QLatin1Char('.')); dot > 0 && sqlite3_db_filename(db, table.left(dot).toUtf8().constData())) {
    schema = table.left(dot);
    table = table.mid(dot + 1);
  }
  const char* file = sqlite3_db_filename(db, schema.toUtf8().constData());
  if (!file || !*file) return std::nullopt;
  return MissingTable{QString::fromUtf8(file), table};
}

}  // namespace

QString displayPath(const std::filesystem::path& file) {
  return QString::fromStdString(file.string());
}

void throwSqlite(sqlite3* db, int code, const QString& what) {
  const QString words = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
  if (db) code = causeCode(db, code);
  const QString cause = failureCause(code);
  throw DbError(what + QStringLiteral(": ") + (cause.isEmpty() ? words : cause), code, words);
}

namespace {

// True when every file of the connection reads whole now, each read by a connection of its own.
bool filesReadWhole(sqlite3* db) {
  for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
    const char* file = sqlite3_db_filename(db, schema);
    if (!file || !*file) continue;
    // SQLite's calls alone: a failure here is no failure to tell.
    sqlite3* fresh = nullptr;
    sqlite3_stmt* check = nullptr;
    const bool whole =
        sqlite3_open_v2(file, &fresh, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(fresh, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW && columnValue(check, 0).toString() == QLatin1String("ok");
    sqlite3_finalize(check);
    sqlite3_close_v2(fresh);
    if (!whole) return false;
  }
  return true;
}

}  // namespace

int causeCode(sqlite3* db, int code, const CommitLook& look) {
  if ((code & 0xff) == SQLITE_IOERR && code != SQLITE_IOERR_NOMEM) {
    // SQLite keeps the system's error number of a failure while a statement runs, but not of one
    // while it commits: that one is the database file's own, where its writes and syncs fail.
    int error = sqlite3_system_errno(db);
    if (look.made) sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    switch (error) {
      case EROFS: return kReadOnlyDisk;
      case EFBIG: return kFileTooLarge;
      default: return code;
    }
  }
  // Another file put in the place of the one open, whole or over its content, reads as damage to a
  // statement that meets pages of both; a file that reads whole now was not damaged. (An index that
  // disagrees with its table is damage a quick check does not see.)
  if ((code & 0xff) == SQLITE_CORRUPT && code != SQLITE_CORRUPT_INDEX) {
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) return kMovedFile;
    if (filesReadWhole(db)) return kOverwrittenFile;
  }
  return code;
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql) {
  const QByteArray text = sql.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, &tail);
  lockWaitOver();  // reading the schema may wait
  if (rc != SQLITE_OK) fail(rc);
  if (!stmt_) throw DbError(QStringLiteral("cannot run an empty SQL statement"));
  // Whatever follows must be blank, comments or semicolons: preparing it yields no statement.
  sqlite3_stmt* next = nullptr;
  const int restRc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
  sqlite3_finalize(next);
  if (restRc != SQLITE_OK || next) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw DbError(QStringLiteral("cannot run \"%1\": only one statement is allowed here")
                      .arg(shortSql(sql)));
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::fail(int code, const CommitLook& look) const {
  if (code == SQLITE_CONSTRAINT_COMMITHOOK) {
    // The commit would have gone into a write-ahead log another connection keeps the file in.
    if (look.intoLog) refuseHeldInLog(db_);
    // The connection refused to commit this statement on its own (Connection::begin).
    throw DbError(QStringLiteral("cannot run \"%1\": SQLite undid its transaction after an earlier failure, "
                                 "and nothing is written until that transaction ends").arg(shortSql(sql_)), code);
  }
  // SQLite reports the commit as failed, and rolls back what it still can; the file tells whether
  // the change reached it all the same.
  if ((code & 0xff) == SQLITE_IOERR && changeIsInFile(db_, look)) throw committedNotDurable(filesOf(db_));
  code = causeCode(db_, code, look);
  // A failure that lies in a file is told by the file: the statement that met it means nothing to a user.
  if (!failureCause(code).isEmpty()) {
    const char* file = sqlite3_db_filename(db_, "main");
    if ((code & 0xff) == SQLITE_CANTOPEN && file && *file)
      throw fileFailure(reads() ? FileAction::Read : FileAction::Write, filesOf(db_), code, QString::fromUtf8(sqlite3_errmsg(db_)),
                        cannotOpenCause(file, Language::English), cannotOpenCause(file, Language::Russian));
    throw fileFailure(reads() ? FileAction::Read : FileAction::Write, filesOf(db_), code, QString::fromUtf8(sqlite3_errmsg(db_)));
  }
  // A table the program's statement names and the file lacks: the file is not the program's
  // database (another one was put in its place, say), which its user can act on; SQL cannot help.
  if (const auto missing = missingTable(db_, code))
    throw notProgramsDatabase(missing->file, missing->table, reads() ? FileAction::Read : FileAction::Write);
  throwSqlite(db_, code, QStringLiteral("cannot run \"%1\"").arg(shortSql(sql_)));
}

// A statement that only reads; transactions are begun and ended to write (SQLite counts their
// statements as reading).
bool Statement::reads() const {
  static const QRegularExpression transactionControl(QStringLiteral("^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
  return sqlite3_stmt_readonly(stmt_) && !transactionControl.match(sql_).hasMatch();
}

void Statement::bind(const QVariantList& params) {
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (params.size() != expected)
    throw DbError(QStringLiteral("cannot run \"%1\": it takes %2 parameters, %3 given")
                      .arg(shortSql(sql_), QString::number(expected),
                           QString::number(params.size())));
  for (int i = 0; i < params.size(); ++i) bind(i + 1, params[i]);
}

// Booleans are bound as Jet stores them: True = -1, False = 0.
void Statement::bind(int index, const QVariant& value) {
  int rc = SQLITE_OK;
  const auto bindText = [&](const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  };
  if (!value.isValid() || value.isNull()) {
    rc = sqlite3_bind_null(stmt_, index);
  } else {
    switch (value.typeId()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(stmt_, index, value.toBool() ? -1 : 0);
        break;
      case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
      case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
      case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
        break;
      case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
          rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
        else
          rc = sqlite3_bind_double(stmt_, index, value.toDouble());
        break;
      case QMetaType::Double: case QMetaType::Float:
        rc = sqlite3_bind_double(stmt_, index, value.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QDate:
        rc = bindText(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        break;
      case QMetaType::QTime:
        rc = bindText(value.toTime().toString(QStringLiteral("HH:mm:ss")));
        break;
      case QMetaType::QDateTime:
        rc = bindText(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
      default:
        if (!value.canConvert<QString>())
          throw DbError(QStringLiteral("cannot run \"%1\": parameter %2 has type %3, which "
                                       "cannot be stored")
                            .arg(shortSql(sql_), QString::number(index),
                                 QString::fromLatin1(value.typeName())));
        rc = bindText(value.toString());
    }
  }
  if (rc != SQLITE_OK) fail(rc);
}

void refuseWriteIfMoved(sqlite3* db) {
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved) return;
  const char* file = sqlite3_db_filename(db, "main");
  throw fileFailure(FileAction::Write, QString::fromUtf8(file ? file : ""), SQLITE_READONLY_DBMOVED, failureCause(SQLITE_READONLY_DBMOVED));
}

bool Statement::step() {
  // A statement that begins writing writes into the file open at the time: refused, with the
  // cause, once that file is gone from its path (SQLite refuses it too, later and in fewer words).
  const bool writesAlone = !sqlite3_stmt_busy(stmt_) && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(db_);
  if (writesAlone) refuseWriteIfMoved(db_);
  CommitWatch watch(db_);
  int rc = sqlite3_step(stmt_);
  lockWaitOver();
  // The file is in the write-ahead log (left there by an earlier version, or switched there since
  // SQLite last read it): the commit was refused, writing nothing. A statement that writes on its
  // own, committed in its first step (so it gave no row), runs again once the file is back in the
  // rollback journal.
  if (rc == SQLITE_CONSTRAINT_COMMITHOOK && watch.look.intoLog && writesAlone) {
    sqlite3_reset(stmt_);
    if (!leaveLog(db_)) refuseHeldInLog(db_);
    watch.look = {};
    rc = sqlite3_step(stmt_);
    lockWaitOver();
  }
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(rc, watch.look);
}

int Statement::run() {
  while (step()) {
  }
  // A query leaves the count of the last change before it: it changed nothing itself.
  return sqlite3_stmt_readonly(stmt_) ? 0 : sqlite3_changes(db_);
}

QVariant Statement::column(int index) const { return columnValue(stmt_, index); }

QVariant columnValue(sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, index)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
      return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, index)));
    }
    default:
      return QVariant();
  }
}

}  // namespace platform::db::detail
