// What SQLite's result codes mean to a user: one table that every caller's messages share, so
// that a file another program holds, a read-only file or a damaged one is told as such in every
// program and in its users' language, and never by the statement that met it.
#include "platform/db/file_checks.h"
#include "platform/db/statement.h"

namespace platform::db {

static_assert(kDamagedFile == SQLITE_CORRUPT && kMovedFile == SQLITE_READONLY_DBMOVED);
static_assert((kReadOnlyDisk & 0xff) == SQLITE_IOERR && (kFileTooLarge & 0xff) == SQLITE_IOERR &&
              (kCommittedNotDurable & 0xff) == SQLITE_IOERR && (kOverwrittenFile & 0xff) == SQLITE_CORRUPT);
static_assert((kEmptyFile & 0xff) == SQLITE_CORRUPT && (kSpecialFileBeside & 0xff) == SQLITE_CANTOPEN &&
              (kForeignJournal & 0xff) == SQLITE_CANTOPEN && (kDamagingLog & 0xff) == SQLITE_CANTOPEN &&
              (kDamagingJournal & 0xff) == SQLITE_CANTOPEN && (kCutShortJournal & 0xff) == SQLITE_CANTOPEN &&
              (kUnprovenLog & 0xff) == SQLITE_CANTOPEN && (kNotProgramsDatabase & 0xff) == SQLITE_ERROR &&
              (kHeldInLog & 0xff) == SQLITE_BUSY);

namespace {

// The causes a user can act on. A new cause is one more value and one more row of kCauses.
enum class Cause {
  None, UnfinishedWrite, FolderReadOnly, Moved, InUse, ReadOnly, CannotOpen, Unreadable, Damaged, NotADatabase,
  DiskFull, DiskFailed, NoMemory, NotPermitted, NotFound, Empty, SpecialFileBeside, ForeignJournal, DamagingLog,
  DamagingJournal, CutShortJournal, UnprovenLog, NotProgramsDatabase, HeldInLog, ReadOnlyDisk, FileTooLarge,
  Overwritten, CommittedNotDurable,
};

// The words of a cause; a cause that names a file or a table has them twice: as they read with
// the name (%1), and for whoever has only the result code.
struct CauseWords {
  Cause cause;
  const char* english;
  const char* russian;
  const char* englishNaming = nullptr;
  const char* russianNaming = nullptr;
};

constexpr CauseWords kCauses[] = {
    {Cause::UnfinishedWrite, "an unfinished write lies beside it, left by the program that wrote it",
     "рядом с файлом лежит незавершённая запись программы, которая его писала"},
    {Cause::FolderReadOnly, "its folder is read-only", "папка файла доступна только для чтения"},
    {Cause::Moved, "it was moved or deleted while it was open", "файл перемещён или удалён, пока был открыт"},
    {Cause::InUse, "it is in use by another program", "файл занят другой программой"},
    {Cause::ReadOnly, "it is read-only", "файл доступен только для чтения"},
    {Cause::CannotOpen, "this user may not read it, or its folder is read-only",
     "у пользователя нет права читать файл, или его папка доступна только для чтения"},
    {Cause::Unreadable, "this user may not read it", "у пользователя нет права читать файл"},
    {Cause::Damaged, "it is damaged", "файл повреждён"},
    {Cause::NotADatabase, "not an SQLite database", "это не база данных"},
    {Cause::DiskFull, "the disk is full", "диск переполнен"},
    {Cause::DiskFailed, "the disk failed to read or write it", "диск не смог прочитать или записать файл"},
    {Cause::ReadOnlyDisk, "its disk turned read-only while it was written",
     "диск с файлом стал доступен только для чтения во время записи"},
    {Cause::FileTooLarge, "it would grow past the largest file size the system allows",
     "файл стал бы больше наибольшего размера, который допускает система"},
    {Cause::Overwritten, "another file was copied over it while it was in use",
     "пока файл был открыт, поверх него скопировали другой файл"},
    {Cause::CommittedNotDurable,
     "the change is saved, but the disk reported an error while making it durable, so a power cut soon may still "
     "lose it",
     "изменение сохранено, но диск сообщил об ошибке при окончательной записи, и при скором отключении питания оно "
     "ещё может потеряться"},
    {Cause::NoMemory, "there is not enough memory", "недостаточно памяти"},
    {Cause::NotPermitted, "the system does not allow access to it", "система не разрешает доступ к файлу"},
    {Cause::NotFound, "file not found", "файл не найден"},
    {Cause::Empty, "it is empty", "файл пуст"},
    // A DbError with this code names the file beside it (failureBeside); these words are for
    // whoever has only the code.
    {Cause::SpecialFileBeside, "a file beside it in the place of its journal is no regular file",
     "рядом с файлом на месте его журнала лежит не обычный файл"},
    // The file keeps a write-ahead log: a rollback journal beside it is another file's.
    {Cause::ForeignJournal, "the journal beside it is another database's, and playing it back would damage it",
     "рядом с файлом лежит журнал другой базы данных, и его воспроизведение испортило бы файл",
     "%1 beside it is not this database's journal (the database keeps a write-ahead log), and playing it back "
     "would damage it: move %1 away, or delete it if the database is known to be good",
     "%1 рядом с файлом — не журнал этой базы данных (она ведёт журнал упреждающей записи), и его воспроизведение "
     "испортило бы её: переместите %1 в другую папку или удалите его, если база данных исправна"},
    // Played into a copy of the file, the log or journal beside it damaged the copy.
    {Cause::DamagingLog, "the write-ahead log beside it is another file's, and playing it back would damage it",
     "рядом с файлом лежит журнал упреждающей записи другого файла, и его воспроизведение испортило бы файл",
     "%1 beside it is not this database's write-ahead log, and playing it back would damage it: move %1 away, or "
     "delete it if the database is known to be good",
     "%1 рядом с файлом — не журнал упреждающей записи этой базы данных, и его воспроизведение испортило бы её: "
     "переместите %1 в другую папку или удалите его, если база данных исправна"},
    {Cause::DamagingJournal, "the journal beside it is another file's, and playing it back would damage it",
     "рядом с файлом лежит журнал другого файла, и его воспроизведение испортило бы файл",
     "%1 beside it is not this database's journal, and playing it back would damage it: move %1 away, or delete it "
     "if the database is known to be good",
     "%1 рядом с файлом — не журнал этой базы данных, и его воспроизведение испортило бы её: переместите %1 в "
     "другую папку или удалите его, если база данных исправна"},
    // Another program's large change writes pages into the file before its journal holds page 1:
    // killed so, its journal cannot show the file it began on, and a copy cannot tell pages of
    // the same shape apart (a backup of the same database put back meanwhile takes them whole).
    // Any SQLite program plays it back without a look, so the words say both cases: a copy put
    // back since (the journal is the earlier file's, and playing it would put that file's pages
    // into the copy), and the file the change began on (playing it undoes the change).
    {Cause::CutShortJournal,
     "the journal beside it holds another program's change that was cut short, and it cannot show that the change "
     "began on this file",
     "рядом с файлом лежит журнал прерванного изменения другой программы, и по нему нельзя установить, что это "
     "изменение начиналось в этом файле",
     "%1 beside it holds another program's change that was cut short, and it cannot show that the change began on "
     "this file, so it is not played back. First keep a copy of the file together with %1. If a copy of the file "
     "was put back since, %1 belongs to the earlier file: move it away and keep it. Otherwise, opening the file "
     "with the program that made the change undoes that cut-short change",
     "%1 рядом с файлом содержит прерванное изменение другой программы, и по нему нельзя установить, что оно "
     "начиналось в этом файле, поэтому оно не воспроизводится. Сначала сохраните копию файла вместе с %1. Если с "
     "тех пор на место файла вернули его копию, %1 относится к прежнему файлу: переместите его в другую папку и "
     "сохраните. Иначе открытие файла программой, которая вносила изменение, отменит это прерванное изменение"},
    // A left-over log without page 1 (an earlier version's write killed before it folded its log)
    // holds committed changes that prove nothing of the file they belong to; any SQLite program
    // plays them in without a look, into a copy put back since as well.
    {Cause::UnprovenLog,
     "the write-ahead log beside it holds committed changes that cannot be shown to belong to this file",
     "рядом с файлом лежит журнал упреждающей записи с подтверждёнными изменениями, принадлежность которых этому "
     "файлу нельзя установить",
     "%1 beside it holds committed changes that cannot be shown to belong to this file, so they are not played "
     "into it; they stay in %1 as they are. First keep a copy of the file together with %1. If a copy of the file "
     "was put back since, %1 belongs to the earlier file: move it away and keep it. Otherwise, opening the file "
     "with the program that wrote them keeps these changes",
     "%1 рядом с файлом содержит подтверждённые изменения, принадлежность которых этому файлу нельзя установить, "
     "поэтому они в него не воспроизводятся; они остаются в %1 как есть. Сначала сохраните копию файла вместе с "
     "%1. Если с тех пор на место файла вернули его копию, %1 относится к прежнему файлу: переместите его в "
     "другую папку и сохраните. Иначе открытие файла программой, которая их записала, сохранит в нём эти "
     "изменения"},
    {Cause::NotProgramsDatabase, "it is not (or no longer) this program's database",
     "это не (или уже не) база данных программы",
     "it is not (or no longer) this program's database: it has no table \"%1\"",
     "это не (или уже не) база данных программы: в ней нет таблицы \"%1\""},
    // A write into the log would leave committed changes beside the file that a later open
    // cannot show to be its own, and that a copy restored over the file would take.
    {Cause::HeldInLog,
     "it is kept in a write-ahead log (an earlier version's, or one another program switched it to), which another "
     "program (or another window of this one) keeps open, and nothing is written into that log: close the other "
     "program and try again",
     "файл ведёт журнал упреждающей записи (прежней версии или включённый другой программой), который держит "
     "открытым другая программа (или другое окно этой), а в этот журнал ничего не записывается: закройте другую "
     "программу и повторите"},
};

QString words(Cause cause, Language language, const QString& name = {}) {
  for (const CauseWords& row : kCauses) {
    if (row.cause != cause) continue;
    if (!name.isEmpty() && row.englishNaming)
      return QString::fromUtf8(language == Language::Russian ? row.russianNaming : row.englishNaming).arg(name);
    return QString::fromUtf8(language == Language::Russian ? row.russian : row.english);
  }
  return {};
}

// The cause of a result code. A file that is no SQLite database is told only where a file is
// opened (openFailureCause): a statement that meets one means the caller opened it unchecked.
Cause causeOf(int sqliteCode) {
  switch (sqliteCode) {
    // A read-only connection meets a journal or write-ahead log that it would have to play back
    // or undo: the write of another program, never finished.
    case SQLITE_READONLY_ROLLBACK: case SQLITE_READONLY_RECOVERY: case SQLITE_READONLY_CANTINIT:
      return Cause::UnfinishedWrite;
    case SQLITE_READONLY_DIRECTORY: return Cause::FolderReadOnly;
    case SQLITE_READONLY_DBMOVED: return Cause::Moved;
    case SQLITE_IOERR_NOMEM: return Cause::NoMemory;
    case kEmptyFile: return Cause::Empty;
    case kSpecialFileBeside: return Cause::SpecialFileBeside;
    case kForeignJournal: return Cause::ForeignJournal;
    case kDamagingLog: return Cause::DamagingLog;
    case kDamagingJournal: return Cause::DamagingJournal;
    case kCutShortJournal: return Cause::CutShortJournal;
    case kUnprovenLog: return Cause::UnprovenLog;
    case kNotProgramsDatabase: return Cause::NotProgramsDatabase;
    case kHeldInLog: return Cause::HeldInLog;
    case kReadOnlyDisk: return Cause::ReadOnlyDisk;
    case kFileTooLarge: return Cause::FileTooLarge;
    case kOverwrittenFile: return Cause::Overwritten;
    case kCommittedNotDurable: return Cause::CommittedNotDurable;
    default: break;
  }
  switch (sqliteCode & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED: return Cause::InUse;
    case SQLITE_READONLY: return Cause::ReadOnly;
    case SQLITE_CANTOPEN: return Cause::CannotOpen;
    case SQLITE_CORRUPT: return Cause::Damaged;
    case SQLITE_FULL: return Cause::DiskFull;
    case SQLITE_IOERR: return Cause::DiskFailed;
    case SQLITE_NOMEM: return Cause::NoMemory;
    case SQLITE_PERM: return Cause::NotPermitted;
    default: return Cause::None;
  }
}

struct ActionWords {
  detail::FileAction action;
  const char* english;  // %1: the files
  const char* russian;
};

constexpr ActionWords kActions[] = {
    {detail::FileAction::Open, "cannot open database %1", "Не удалось открыть базу данных %1"},
    {detail::FileAction::Create, "cannot create database %1", "Не удалось создать базу данных %1"},
    {detail::FileAction::Attach, "cannot attach database %1", "Не удалось подключить базу данных %1"},
    {detail::FileAction::Read, "cannot read database %1", "Не удалось прочитать базу данных %1"},
    {detail::FileAction::Write, "cannot write to database %1", "Не удалось записать в базу данных %1"},
    {detail::FileAction::Sync, "cannot write database %1 to disk", "Не удалось записать базу данных %1 на диск"},
};

QString actionWords(detail::FileAction action, const QString& files, Language language) {
  for (const ActionWords& row : kActions)
    if (row.action == action) return QString::fromUtf8(language == Language::Russian ? row.russian : row.english).arg(files);
  return {};
}

}  // namespace

QString failureCause(int sqliteCode, Language language) { return words(causeOf(sqliteCode), language); }

QString detail::openFailureCause(int code, Language language) {
  return (code & 0xff) == SQLITE_NOTADB ? words(Cause::NotADatabase, language) : failureCause(code, language);
}

QString detail::notFoundCause(Language language) { return words(Cause::NotFound, language); }

QString detail::cannotOpenCause(const std::filesystem::path& file, Language language) {
  // Asked of SQLite's own system layer, which answers as it opened the file and its journal.
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  const auto holds = [vfs](const std::filesystem::path& path, int flags) {
    int yes = 1;
    return vfs->xAccess(vfs, path.c_str(), flags, &yes) != SQLITE_OK || yes != 0;
  };
  if (holds(file, SQLITE_ACCESS_EXISTS) && !holds(file, SQLITE_ACCESS_READ)) return words(Cause::Unreadable, language);
  const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
  if (holds(file, SQLITE_ACCESS_READ) && !holds(folder, SQLITE_ACCESS_READWRITE)) return words(Cause::FolderReadOnly, language);
  return words(Cause::CannotOpen, language);
}

QString detail::namingCause(int code, const QString& name, Language language) { return words(causeOf(code), language, name); }

DbError detail::fileFailure(FileAction action, const QString& files, int code, const QString& sqliteWords,
                            const QString& englishCause, const QString& russianCause) {
  const QString english = !englishCause.isEmpty() ? englishCause : openFailureCause(code, Language::English);
  const QString englishReason = english.isEmpty() ? sqliteWords : english;
  QString russian = !russianCause.isEmpty() ? russianCause : openFailureCause(code, Language::Russian);
  if (russian.isEmpty()) russian = englishReason;
  return DbError(actionWords(action, files, Language::English) + QStringLiteral(": ") + englishReason, code, sqliteWords,
                 {actionWords(action, files, Language::Russian) + QStringLiteral(": ") + russian, russian}, englishCause);
}

DbError detail::notProgramsDatabase(const QString& file, const QString& table, FileAction action) {
  const QString english = namingCause(kNotProgramsDatabase, table, Language::English);
  return fileFailure(action, file, kNotProgramsDatabase, english, english,
                     namingCause(kNotProgramsDatabase, table, Language::Russian));
}

DbError detail::committedNotDurable(const QString& file) {
  const QString english = words(Cause::CommittedNotDurable, Language::English);
  const QString russian = words(Cause::CommittedNotDurable, Language::Russian);
  return DbError(
      QStringLiteral("the change to database %1 is saved, but the disk reported an error while making it durable, "
                     "so a power cut soon may still lose it")
          .arg(file),
      kCommittedNotDurable, {},
      {QStringLiteral("Изменение базы данных %1 сохранено, но диск сообщил об ошибке при окончательной записи, "
                      "и при скором отключении питания оно ещё может потеряться")
           .arg(file),
       russian},
      english);
}

QString detail::failureBeside(const QString& name, common::FileKind kind, Language language) {
  if (language == Language::Russian) return QStringLiteral("%1 рядом с файлом: %2").arg(name, common::notRegularFileReasonRu(kind));
  // The reason of a kind that is no regular file reads "it is ...": the file beside is its subject.
  const QString reason = QLatin1String(common::notRegularFileReason(kind));
  if (reason.startsWith(QLatin1String("it is "))) return name + QStringLiteral(" beside it") + reason.mid(2);
  return QStringLiteral("%1 beside it: %2").arg(name, reason);
}

DbError::DbError(const QString& message, int sqliteCode, const QString& sqliteWords, Russian russian, const QString& englishReason)
    : std::runtime_error(message.toStdString()), code_(sqliteCode), sqliteWords_(sqliteWords), russian_(std::move(russian)),
      englishReason_(englishReason) {}

QString DbError::reason() const {
  if (!englishReason_.isEmpty()) return englishReason_;
  if (sqliteWords_.isEmpty()) return message();
  const QString words = cause();
  // Words that name a file or a table are the caller's, kept whole.
  const bool naming = code_ == kSpecialFileBeside || code_ == kForeignJournal || code_ == kDamagingLog || code_ == kDamagingJournal ||
                      code_ == kCutShortJournal || code_ == kUnprovenLog || code_ == kNotProgramsDatabase;
  return words.isEmpty() || naming ? sqliteWords_ : words;
}

QString DbError::reason(Language language) const {
  if (language == Language::English) return reason();
  if (!russian_.reason.isEmpty()) return russian_.reason;
  const QString words = failureCause(code_, language);
  return words.isEmpty() ? reason() : words;
}

QString DbError::message(Language language) const {
  if (language == Language::English) return message();
  if (!russian_.message.isEmpty()) return russian_.message;
  return QStringLiteral("Ошибка базы данных: ") + message();
}

}  // namespace platform::db
