// Database files made read-only through a layer over SQLite's default file layer (VFS), held
// by a connection of their own, or copied as a program that ended in the middle leaves them.
#include "tests/support/database_states.h"

#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace testing_support {

struct ReadOnlyDatabase::Layer {
  sqlite3_vfs vfs;
  sqlite3_vfs* below = nullptr;
  std::string file;  // as SQLite names it: the absolute path
  Media media;

  static Layer& of(sqlite3_vfs* vfs) { return *static_cast<Layer*>(vfs->pAppData); }
  bool isFile(const char* name) const { return name && media != Media::Folder && file == name; }
  // A journal or write-ahead log of the file.
  bool isBeside(const char* name) const {
    return media != Media::File && name && std::string(name).rfind(file + '-', 0) == 0;
  }
  bool isFolder(const char* name) const {
    return media == Media::Folder && name && std::filesystem::path(file).parent_path() == std::filesystem::path(name).lexically_normal();
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* out, int flags, int* outFlags) {
    Layer& layer = of(vfs);
    if (layer.isFile(name) || layer.isBeside(name)) {
      int exists = 0;
      if (layer.isBeside(name) && (layer.below->xAccess(layer.below, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists))
        return SQLITE_CANTOPEN;  // nothing new can be made there
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    return layer.below->xOpen(layer.below, name, out, flags, outFlags);
  }
  static int remove(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    Layer& layer = of(vfs);
    if (layer.isBeside(name)) return SQLITE_IOERR_DELETE;
    return layer.below->xDelete(layer.below, name, syncFolder);
  }
  static int access(sqlite3_vfs* vfs, const char* name, int what, int* result) {
    Layer& layer = of(vfs);
    const int rc = layer.below->xAccess(layer.below, name, what, result);
    if (rc == SQLITE_OK && what == SQLITE_ACCESS_READWRITE && (layer.isFile(name) || layer.isBeside(name) || layer.isFolder(name)))
      *result = 0;
    return rc;
  }
};

ReadOnlyDatabase::ReadOnlyDatabase(const std::filesystem::path& file, Media media) : layer_(std::make_unique<Layer>()) {
  layer_->below = sqlite3_vfs_find(nullptr);
  if (!layer_->below) throw std::runtime_error("SQLite has no file layer");
  layer_->vfs = *layer_->below;
  layer_->vfs.zName = "read-only-database";
  layer_->vfs.pAppData = layer_.get();
  layer_->vfs.xOpen = &Layer::open;
  layer_->vfs.xDelete = &Layer::remove;
  layer_->vfs.xAccess = &Layer::access;
  layer_->file = std::filesystem::absolute(file).lexically_normal().string();
  layer_->media = media;
  sqlite3_vfs_register(&layer_->vfs, 1);
}

// Connections opened meanwhile must be closed by now: they use this layer.
ReadOnlyDatabase::~ReadOnlyDatabase() {
  sqlite3_vfs_unregister(&layer_->vfs);
  sqlite3_vfs_register(layer_->below, 1);
}

namespace {

namespace fs = std::filesystem;

sqlite3* openPlain(const fs::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file.string());
  }
  return db;
}

void run(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(std::string(sql) + ": " + message);
  }
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("missing " + file.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// Copies file into folder, runs `write` on the copy with a connection of its own, and leaves the
// copy and the file named by `beside` as they were while the write stood unfinished.
fs::path copyInTheMiddle(const fs::path& file, const fs::path& folder, const char* setup, const char* write, const char* beside) {
  fs::create_directories(folder);
  const fs::path copy = folder / file.filename();
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
  const fs::path besideCopy = copy.string() + beside;
  sqlite3* db = openPlain(copy);
  std::string stood, stoodBeside;
  try {
    run(db, setup);
    run(db, write);
    stood = bytesOf(copy);
    stoodBeside = bytesOf(besideCopy);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);  // ends the write: it is undone, or folded into the file
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << stood;
  std::ofstream(besideCopy, std::ios::binary | std::ios::trunc) << stoodBeside;
  return copy;
}

}  // namespace

HeldDatabase::HeldDatabase(const std::filesystem::path& file, Hold hold) : db_(openPlain(file)) {
  try {
    switch (hold) {
      case Hold::Everything: run(db_, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;"); break;
      case Hold::Writing: run(db_, "BEGIN IMMEDIATE;"); break;
      // The read's lock stays until its transaction ends.
      case Hold::Reading: run(db_, "BEGIN; SELECT count(*) FROM sqlite_master;"); break;
    }
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

HeldDatabase::~HeldDatabase() { sqlite3_close(db_); }

// A cache of one page makes SQLite write changed pages into the file before the commit, with the
// journal that undoes them beside it.
std::filesystem::path copyWithUnfinishedWrite(const std::filesystem::path& file, const std::filesystem::path& folder) {
  return copyInTheMiddle(file, folder, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1;",
                         "BEGIN; CREATE TABLE unfinished_write (b);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                         "  INSERT INTO unfinished_write SELECT randomblob(300) FROM n;",
                         "-journal");
}

std::filesystem::path copyWithUnfoldedLog(const std::filesystem::path& file, const std::filesystem::path& folder) {
  return copyInTheMiddle(file, folder, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;",
                         "CREATE TABLE unfolded_write (a); INSERT INTO unfolded_write VALUES (1);", "-wal");
}

}  // namespace testing_support
