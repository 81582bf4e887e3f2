// The sample host installation for tests: built afresh in a temporary folder, with the
// process pointed at its registry and runtime folders while the object lives.
#pragma once

#include <filesystem>
#include <memory>

#include "samples/builder/installation.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class SampleInstallation {
 public:
  struct Options {
    // Copy the suite's built programs into it (for tests that start them as processes).
    bool programs = false;
  };

  // Builds the installation from the repository's samples/ and sets STEELSUITE_REGISTRY and
  // STEELSUITE_RUNTIME to its folders; throws std::runtime_error when the build fails.
  SampleInstallation() : SampleInstallation(Options{}) {}
  explicit SampleInstallation(Options options);
  ~SampleInstallation();
  SampleInstallation(const SampleInstallation&) = delete;
  SampleInstallation& operator=(const SampleInstallation&) = delete;

  const std::filesystem::path& root() const { return installation_.root; }
  const std::filesystem::path& hostRoot() const { return installation_.hostRoot; }
  const std::filesystem::path& registryRoot() const { return installation_.registryRoot; }
  const std::filesystem::path& runtimeRoot() const { return installation_.runtimeRoot; }

 private:
  TempDir dir_;
  samples::Installation installation_;
  std::unique_ptr<ScopedEnv> registryEnv_;
  std::unique_ptr<ScopedEnv> runtimeEnv_;
};

}  // namespace testing_support
