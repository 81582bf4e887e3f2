// Temporary folders, scoped environment variables and file reading for tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// A fresh folder under the system temporary folder, removed with its contents at scope end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the life of the object and restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The whole content of a file, byte for byte ("" when it cannot be read).
std::string readAll(const std::filesystem::path& path);

// Where the repository and the build tree are (set by CTest for every test).
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

}  // namespace testing_support
