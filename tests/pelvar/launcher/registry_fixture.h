// A registry of its own for each test, with short helpers to fill it and read it back.
#pragma once

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"

namespace pelvar::testing_registry {

using platform::registry::Hive;
using platform::registry::Status;
using platform::registry::Value;
using platform::registry::View;

class RegistryTest : public testing::Test {
 protected:
  platform::registry::Registry registry(bool process32Bit = false) const {
    return platform::registry::Registry(dir_.path(), process32Bit);
  }

  void set(Hive hive, const std::string& key, const std::string& name, const std::string& text,
           View view = View::Default) {
    ASSERT_EQ(registry().setValue(hive, key, name, Value::string(text), view), Status::Ok) << key;
  }
  void createKey(Hive hive, const std::string& key, View view = View::Default) {
    ASSERT_EQ(registry().createKey(hive, key, view), Status::Ok) << key;
  }
  std::optional<Value> value(Hive hive, const std::string& key, const std::string& name,
                             View view = View::Default) const {
    Value out;
    if (registry().getValue(hive, key, name, out, view) != Status::Ok) return std::nullopt;
    return out;
  }
  bool keyExists(Hive hive, const std::string& key) const { return registry().keyExists(hive, key) == Status::Ok; }

  const std::filesystem::path& root() const { return dir_.path(); }

 private:
  testing_support::TempDir dir_;
};

}  // namespace pelvar::testing_registry
