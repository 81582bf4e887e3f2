// The 17 host product databases the update works on, and where each one's connection string
// comes from: the registry, a fixed file below the data folder, or "DatabaseConfiguration.xml".
#pragma once

#include <array>

#include "pelvar/flavour.h"
#include "pelvar/growable_arrays.h"
#include "pelvar/mrv_string.h"
#include "pelvar/registry_access.h"

namespace pelvar::update {

// Logical names in the order every pass of the update visits the databases.
const std::array<const char16_t*, 17>& DatabaseNameTable();
// Index of the profile database, whose language columns are all kept.
inline constexpr int kProfilesDatabaseIndex = 4;

// One <DataSource Platform=".." Name=".." Value=".."/> entry of the configuration file.
struct DataSource {
  MrvString platform;
  MrvString name;
  MrvString value;
};

// The entries of a configuration text: a scan of the self-closing "<DataSource" elements
// between the first "<KelvianSteel>" and the first "</KelvianSteel>", attributes found as the
// first occurrence of their word (not an XML parser, so the host's files read as they always did).
GrowableArray<DataSource> ParseDatabaseConfiguration(const MrvString& text);

class DatabaseConfiguration {
 public:
  DatabaseConfiguration(const Registry& registry, const Flavour& flavour);

  // The connection string of a logical name; empty when none is known.
  MrvString GetConnectionString(const MrvString& name);
  // Why a name has no connection string, for the report of its failed connection.
  MrvString WhyNoConnectionString(const MrvString& name) const;
  // Appends the entries of DataPath\Configuration\DatabaseConfiguration.xml.
  void LoadDatabaseConfiguration();

  const MrvString& DataPath() const { return dataPath_; }
  const Flavour& GetFlavour() const { return flavour_; }

 private:
  MrvString ConfigurationFile() const;

  const Registry& registry_;
  Flavour flavour_;
  MrvString dataPath_;
  GrowableArray<DataSource> dataSourceTable_;
};

}  // namespace pelvar::update
