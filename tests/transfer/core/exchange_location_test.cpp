// Where the exchange file goes for each target code.
#include "transfer/core/exchange_location.h"

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"
#include "transfer/core/command_line.h"

#include <gtest/gtest.h>

namespace transfer {
namespace {

using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::Value;

TEST(TargetCode, OnlyTheWholeArgumentCounts) {
  EXPECT_EQ(parseTargetCode("7"), 7);
  EXPECT_EQ(parseTargetCode("10"), 10);
  for (const char* text : {"", "1", "11", " 8", "8 ", "x 10", "010", "+9", "9.0"})
    EXPECT_EQ(parseTargetCode(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(ExchangeLocation, EachTargetUsesItsOwnRegistryValue) {
  testing_support::TempDir dir;
  Registry registry(dir.path());
  ASSERT_EQ(registry.setValue(Hive::LocalMachine, "SOFTWARE\\Orvelco\\Zorva", "svTarget", Value::string("C:\\Zorva")),
            platform::registry::Status::Ok);
  ASSERT_EQ(registry.setValue(Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\8.1\\Environment", "DataPath",
                              Value::string("/data81\\")),
            platform::registry::Status::Ok);
  ASSERT_EQ(registry.setValue(Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment", "DataPath",
                              Value::string("/data2010")),
            platform::registry::Status::Ok);

  EXPECT_EQ(exchangeFilePath(registry, 7, nullptr), QStringLiteral("C:/Zorva/Tavrina/Bin/Support/~kora11.txt"));
  EXPECT_EQ(exchangeFilePath(registry, 8, nullptr), QStringLiteral("/data81/Tavrina/Support/~kora11.txt"));
  EXPECT_EQ(exchangeFilePath(registry, 10, nullptr), QStringLiteral("/data2010/Tavrina/Support/~kora11.txt"))
      << "a folder without its trailing separator still gets one";

  QString error;
  EXPECT_EQ(exchangeFilePath(registry, 9, &error), std::nullopt);
  EXPECT_TRUE(error.contains(QStringLiteral("2009\\Environment"))) << error.toStdString();
  EXPECT_EQ(exchangeFilePath(registry, 11, &error), std::nullopt);
}

TEST(ExchangeLocation, APathLongerThan499CharactersIsRefused) {
  testing_support::TempDir dir;
  Registry registry(dir.path());
  const std::string folder = "/" + std::string(480, 'd');
  ASSERT_EQ(registry.setValue(Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2009\\Environment", "DataPath",
                              Value::string(folder)),
            platform::registry::Status::Ok);
  QString error;
  EXPECT_EQ(exchangeFilePath(registry, 9, &error), std::nullopt);
  EXPECT_TRUE(error.contains(QStringLiteral("499"))) << error.toStdString();
}

}  // namespace
}  // namespace transfer
