// Writing a database file whole: into a new file beside its target, renamed over it when done.
#include "platform/db/stale_temporaries.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <system_error>

namespace platform::db {

using detail::displayPath;

namespace {

// Its random part: a random 32-bit number in eight lower-case hexadecimal digits.
const detail::TemporaryKind kNewFileTemporary{QStringLiteral("new"), QStringLiteral("[0-9a-f]{8}")};

// Creates an empty file of a new name beside target, as any new file is created (read and
// write for all, less the umask), so that the renamed result gets ordinary permissions. What
// earlier writes left behind when they were killed goes first.
std::filesystem::path createBeside(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  detail::removeStaleTemporaries(target, kNewFileTemporary);
  for (;;) {
    const QString name = detail::temporaryName(target, kNewFileTemporary, QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    QFile file(displayPath(folder / name.toStdString()));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return folder / name.toStdString();
    if (!file.exists())
      throw DbError(QStringLiteral("cannot write into the folder %1: %2").arg(displayPath(folder), file.errorString()));
  }
}

// Removes the temporary file unless it was renamed into place.
struct RemovedUnlessKept {
  std::filesystem::path file;
  bool keep = false;
  ~RemovedUnlessKept() {
    std::error_code ignored;
    if (!keep) std::filesystem::remove(file, ignored);
  }
};

}  // namespace

void writeNewDatabase(const std::filesystem::path& target, const std::function<void(Connection&)>& fill) {
  writeNewDatabase(target, {}, fill);
}

void writeNewDatabase(const std::filesystem::path& target, const QList<ReadOnlySource>& sources,
                      const std::function<void(Connection&)>& fill) {
  RemovedUnlessKept work{createBeside(target)};
  {
    Connection file = Connection::createPrivate(work.file);
    for (const ReadOnlySource& source : sources) file.attachReadOnly(source.schema, source.connectionStringOrPath);
    Transaction transaction(file);
    fill(file);
    transaction.commit();
    file.syncToDisk();
  }
  std::error_code ec;
  const std::filesystem::file_status replaced = std::filesystem::status(target, ec);
  // Best effort: a file that cannot take the old permissions keeps those of a new file.
  if (std::filesystem::is_regular_file(replaced)) std::filesystem::permissions(work.file, replaced.permissions(), ec);
  std::filesystem::rename(work.file, target, ec);
  if (ec)
    throw DbError(QStringLiteral("cannot write %1: %2").arg(displayPath(target), QString::fromLocal8Bit(ec.message().c_str())));
  work.keep = true;
}

}  // namespace platform::db
