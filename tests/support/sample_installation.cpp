// The sample host installation for tests.
#include "tests/support/sample_installation.h"

#include <cstdlib>

namespace testing_support {

namespace {

// The tree CTest names, else the one this library was built from.
std::filesystem::path treeOrDefault(const char* variable, const char* builtFrom) {
  const char* value = std::getenv(variable);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(builtFrom);
}

}  // namespace

SampleInstallation::SampleInstallation(Options options)
    : installation_(samples::buildInstallation(
          treeOrDefault("SUITE_SOURCE_DIR", SUITE_DEFAULT_SOURCE_DIR) / "samples", dir_ / "install",
          options.programs ? treeOrDefault("SUITE_BINARY_DIR", SUITE_DEFAULT_BINARY_DIR) : std::filesystem::path())),
      registryEnv_(std::make_unique<ScopedEnv>("STEELSUITE_REGISTRY", installation_.registryRoot.string())),
      runtimeEnv_(std::make_unique<ScopedEnv>("STEELSUITE_RUNTIME", installation_.runtimeRoot.string())) {}

SampleInstallation::~SampleInstallation() = default;

}  // namespace testing_support
