// Readers of the host environment settings, with their trailing-separator rules.
#include "pelvar/host_environment.h"

namespace pelvar {

namespace {

constexpr uint32_t kStringBufferBytes = (kLongestStringValue + 1) * 2;  // and the closing zero

// The value is there, with more bytes than a string read takes.
bool ValueTooLong(const Registry& registry, Hive hive, const MrvString& key, const MrvString& name) {
  uint32_t size = 0;
  return registry.queryValue(hive, key.ToUtf8(), name.ToUtf8(), nullptr, nullptr, &size) == platform::registry::Status::Ok &&
         size >= kStringBufferBytes;
}

// Folders are stored with "\" on Windows and "/" here; either counts as the final separator.
void dropFinalSeparator(MrvString& text) {
  if (text.Length() >= 2 && (text.EndsWith(u'\\') || text.EndsWith(u'/'))) text = text.Left(text.Length() - 1);
}

}  // namespace

MrvString GetEnvironmentKeyPath() { return u"Software\\Valmora\\KelvianSteel\\2010\\Environment"; }

int ReadMachineString(const Registry& registry, const MrvString& keyPath, const MrvString& valueName,
                      MrvString& out, View view) {
  const bool read = QueryString(registry, Hive::LocalMachine, keyPath, valueName, kStringBufferBytes, out, view);
  dropFinalSeparator(out);
  return read ? 1 : 0;
}

MrvString GetBinPath(const Registry& registry, View view) {
  MrvString path;
  ReadMachineString(registry, GetEnvironmentKeyPath(), u"BinPath", path, view);
  dropFinalSeparator(path);
  return path;
}

MrvString GetDataPath(const Registry& registry) {
  MrvString path;
  if (!QueryString(registry, Hive::CurrentUser, GetEnvironmentKeyPath(), u"DataPath", kStringBufferBytes, path))
    ReadMachineString(registry, GetEnvironmentKeyPath(), u"DataPath", path);
  dropFinalSeparator(path);
  return path;
}

bool DataPathTooLong(const Registry& registry) {
  // A user value that cannot be read leaves the machine's to be read: either may be the long one.
  MrvString user;
  if (QueryString(registry, Hive::CurrentUser, GetEnvironmentKeyPath(), u"DataPath", kStringBufferBytes, user)) return false;
  return ValueTooLong(registry, Hive::CurrentUser, GetEnvironmentKeyPath(), u"DataPath") ||
         ValueTooLong(registry, Hive::LocalMachine, GetEnvironmentKeyPath(), u"DataPath");
}

MrvString GetDatabaseConnection(const Registry& registry, const MrvString& databaseName) {
  const MrvString key = u"Software\\Valmora\\DatabaseConnections";
  MrvString connection;
  if (!QueryString(registry, Hive::CurrentUser, key, databaseName, kStringBufferBytes, connection))
    QueryString(registry, Hive::LocalMachine, key, databaseName, kStringBufferBytes, connection);
  return connection;
}

}  // namespace pelvar
