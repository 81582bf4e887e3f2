// Database files in the states other programs and places leave them in, for tests of what the
// programs tell then: read-only (file permissions do not stop root, who runs many test
// machines, so SQLite's own file layer is told instead), held by another program, with the
// write of a program that ended before it finished beside them, or on a disk that cannot make
// a commit durable. Made with plain SQLite calls.
#pragma once

#include <filesystem>
#include <memory>

struct sqlite3;

namespace testing_support {

// While it lives, SQLite in this process opens `file` for reading only, as it opens a file
// without write permission (Media::File), or one on read-only media (Media::Whole: no file
// beside it, such as a journal or a write-ahead log, can be made or removed either, and those
// there open for reading only). Media::Folder: the file itself may be written, but its folder is
// read-only, so that nothing beside it can be made or removed. Connections opened meanwhile must
// be closed before it ends.
class ReadOnlyDatabase {
 public:
  enum class Media { File, Whole, Folder };
  ReadOnlyDatabase(const std::filesystem::path& file, Media media);
  ~ReadOnlyDatabase();
  ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
  ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

  struct Layer;

 private:
  std::unique_ptr<Layer> layer_;
};

// Another program's connection that holds a database file locked until it ends: in
// rollback-journal mode, so that nobody else reads it (Hold::Everything); or, in whatever mode
// the file is kept, in the middle of a write of its own, so that others read it but cannot write
// it (Hold::Writing); or in the middle of a read, as a database browser holds one, so that under
// the rollback journal others read it and begin writes, but cannot commit them (Hold::Reading).
class HeldDatabase {
 public:
  enum class Hold { Everything, Writing, Reading };
  explicit HeldDatabase(const std::filesystem::path& file, Hold hold = Hold::Everything);
  ~HeldDatabase();
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

// Copies a database file in rollback-journal mode into `folder` as a program that ended in the
// middle of a write leaves it: part of the write in the file, the journal that undoes it beside
// it. Returns the copy.
std::filesystem::path copyWithUnfinishedWrite(const std::filesystem::path& file, const std::filesystem::path& folder);

// Copies a database file into `folder` in write-ahead-log mode as a program that ended before
// it folded its log into the file leaves it: a committed write in the log beside it and no
// index of the log. Returns the copy.
std::filesystem::path copyWithUnfoldedLog(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace testing_support
