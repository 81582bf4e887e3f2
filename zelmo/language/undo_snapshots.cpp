// Snapshot files named <encoded rule id>_<part NN>_<number NNN>.tmp, written through a
// temporary file and renamed, read back as UTF-8 text.
#include "zelmo/language/undo_snapshots.h"

#include "common/read_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace zelmo::language {

namespace {
// Keeps undo texts as numbered files in one folder, with file names as the only index. Saving,
// restoring, deleting and renaming each list the folder afresh, so files left by an earlier object
// are found too. Caret positions live only in memory, keyed by file name. Each name starts with
// the encoded rule id and ends in a tail of fixed width, which lets the code cut names by length.
constexpr qsizetype kNumberedSuffix = 7;  // "NNN.tmp"
constexpr qsizetype kPartSuffix = 11;     // "_NN_NNN.tmp"
constexpr int kLastNumber = 999;

bool keptAsIs(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// Expects a name already known to end in three digits and ".tmp": "A_03_012.tmp" gives 12.
int numberOf(const QString& name) { return name.sliced(name.size() - kNumberedSuffix, 3).toInt(); }
}  // namespace

UndoSnapshots::UndoSnapshots(QString folder) : folder_(std::move(folder)) {}

// The underscore is encoded as well, as %5F, so the first "_" in a file name marks the end of the
// id. With part 3, "ab-1" gives the prefix "AB%2D1_03_".
QString UndoSnapshots::encodeRuleId(const QString& ruleId) {
  QString encoded;
  for (QChar c : ruleId) {
    const char16_t u = (c >= u'a' && c <= u'z') ? c.unicode() - 0x20 : c.unicode();
    if (keptAsIs(u)) {
      encoded += QChar(u);
      continue;
    }
    // The cast keeps bytes above 0x7F from becoming negative numbers: U+00E4 has the bytes C3 A4
    // and gives "%C3%A4".
    for (const char byte : QString(c).toUtf8())
      encoded += QStringLiteral("%%1").arg(static_cast<uchar>(byte), 2, 16, QChar(u'0')).toUpper();
  }
  return encoded;
}

QString UndoSnapshots::partPrefix(const QString& ruleId, int part) {
  return encodeRuleId(ruleId) + QStringLiteral("_%1_").arg(part, 2, 10, QChar(u'0'));
}

QStringList UndoSnapshots::list(const QString& ruleId, int part) const {
  static const QRegularExpression number(QStringLiteral("^\\d\\d\\d\\.tmp$"), QRegularExpression::CaseInsensitiveOption);
  const QString prefix = partPrefix(ruleId, part);
  QStringList names;
  for (const QString& name : QDir(folder_).entryList(QDir::Files, QDir::Name)) {
    if (name.size() != prefix.size() + kNumberedSuffix || !name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    if (number.match(QStringView(name).sliced(prefix.size())).hasMatch()) names.append(name);
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return numberOf(a) < numberOf(b); });
  return names;
}

std::optional<QString> UndoSnapshots::save(const QString& ruleId, int part, const QString& text, qsizetype caret) {
  const QStringList existing = list(ruleId, part);
  // Counts on from the highest number, so gaps are not filled: after 000 and 004 comes 005, and
  // after 999 comes 999 again.
  const int next = existing.isEmpty() ? 0 : std::min(numberOf(existing.last()) + 1, kLastNumber);
  const QString name = partPrefix(ruleId, part) + QStringLiteral("%1.tmp").arg(next, 3, 10, QChar(u'0'));
  if (!QDir().mkpath(folder_)) return QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder_));
  QSaveFile file(QDir(folder_).filePath(name));
  // The file appears under its final name only at commit, so a failed write leaves a snapshot
  // already there untouched.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
  carets_.insert(name, caret);
  return std::nullopt;
}

std::optional<UndoSnapshots::Restored> UndoSnapshots::restore(const QString& ruleId, int part) {
  const QStringList existing = list(ruleId, part);
  if (existing.isEmpty()) return std::nullopt;
  const QString& name = existing.last();
  const QString file = QDir(folder_).filePath(name);
  const std::optional<QByteArray> bytes = common::readRegularFile(file);
  if (!bytes) return std::nullopt;
  // A snapshot without a recorded caret is restored with the caret at 0.
  Restored restored{QString::fromUtf8(*bytes), carets_.value(name, 0)};
  if (numberOf(name) > 0) QFile::remove(file);
  return restored;
}

QStringList UndoSnapshots::matching(const QString& prefix, qsizetype length) const {
  static const QRegularExpression tail(QStringLiteral("_\\d\\d_\\d\\d\\d\\.tmp$"), QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
    if (!tail.match(name).hasMatch() || !name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    if (length < 0 || name.size() == length) names.append(name);
  }
  return names;
}

int UndoSnapshots::deleteMatching(const QString& prefix, qsizetype length) {
  const QDir dir(folder_);
  int failures = 0;
  // A file that has vanished by now counts as deleted.
  for (const QString& name : matching(prefix, length))
    if (!QFile::remove(dir.filePath(name)) && QFile::exists(dir.filePath(name))) ++failures;
  return failures;
}

int UndoSnapshots::deleteRule(const QString& ruleId) {
  const QString prefix = encodeRuleId(ruleId);
  if (prefix.isEmpty()) return 0;
  // The exact length keeps other ids out: for "A" it is 12, while "AB_01_000.tmp" also starts with
  // "A" but has 13 characters.
  return deleteMatching(prefix, prefix.size() + kPartSuffix);
}

QStringList UndoSnapshots::renameRule(const QString& oldId, const QString& newId) {
  const QString from = encodeRuleId(oldId), to = encodeRuleId(newId);
  // Ids such as "ab" and "AB" encode alike, and going on would delete the rule's own snapshots
  // below.
  if (from.isEmpty() || to.isEmpty() || from == to) return {};
  // It must also come before the renaming, since QFile::rename does not overwrite an existing
  // file.
  deleteRule(newId);  // what a window of that name may have left behind is no history of this one
  const QDir dir(folder_);
  QStringList failed;
  for (const QString& name : matching(from, from.size() + kPartSuffix)) {
    const QString renamed = to + name.sliced(from.size());
    if (!QFile::rename(dir.filePath(name), dir.filePath(renamed))) {
      failed.append(QDir::toNativeSeparators(dir.filePath(name)));
      continue;
    }
    if (carets_.contains(name)) carets_.insert(renamed, carets_.take(name));
  }
  return failed;
}

// The empty prefix and negative length leave the name's tail as the only test.
int UndoSnapshots::deleteAll() { return deleteMatching(QString(), -1); }

}  // namespace zelmo::language
