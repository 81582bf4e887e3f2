// Undo snapshots of the rule editors: the whole text of one part of one rule per file, numbered
// per part, the newest restored and removed by Undo. A part keeps its first snapshot (000), so
// repeated Undo always comes back to the text it was opened with.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelmo::language {

class UndoSnapshots {
 public:
  // The folder of the snapshot files; it is created on the first snapshot.
  explicit UndoSnapshots(QString folder);
  const QString& folder() const { return folder_; }

  // A rule id as it stands in file names: ASCII letters in upper case (ids are unique without
  // regard to ASCII case) and digits kept, every other character as %XX of its UTF-8 bytes, so
  // no id can name another folder, hold a pattern character, or be the start of another id's
  // part prefix.
  static QString encodeRuleId(const QString& ruleId);

  // Writes the text as the part's next snapshot and records the caret; returns the error when
  // the file could not be written (no snapshot is then taken). A part that holds snapshot 999
  // has its newest one replaced.
  std::optional<QString> save(const QString& ruleId, int part, const QString& text, qsizetype caret);

  struct Restored {
    QString text;
    qsizetype caret = 0;
  };
  // The newest snapshot of the part, which is removed unless it is the part's first one;
  // nullopt when the part has none or it cannot be read.
  std::optional<Restored> restore(const QString& ruleId, int part);

  // Deletes the snapshots of one rule; returns the number of files that could not be deleted.
  int deleteRule(const QString& ruleId);
  // Deletes every snapshot file of the folder (and no other file).
  int deleteAll();

  // Gives a rule's snapshots, with their carets, to the rule's new name (its window was saved
  // under another name), after deleting any the new name had. Returns the files that could not
  // be renamed; ids that name the same files change nothing.
  QStringList renameRule(const QString& oldId, const QString& newId);

  // The file names of a part's snapshots, oldest first.
  QStringList list(const QString& ruleId, int part) const;

 private:
  static QString partPrefix(const QString& ruleId, int part);
  // The snapshot files whose names begin with the prefix and, unless it is negative, have that length.
  QStringList matching(const QString& prefix, qsizetype length) const;
  int deleteMatching(const QString& prefix, qsizetype length);

  QString folder_;
  QHash<QString, qsizetype> carets_;  // by file name
};

}  // namespace zelmo::language
