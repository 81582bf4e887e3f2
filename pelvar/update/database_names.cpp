// Connection strings of the host product databases.
#include "pelvar/update/database_names.h"

#include "common/file_kind.h"
#include "pelvar/host_environment.h"
#include "pelvar/host_path.h"
#include "pelvar/mrv_file_access.h"
#include "pelvar/update/text_compare.h"

namespace pelvar::update {

namespace {

// The text between the first quote after the first occurrence of the word and the next quote.
bool AttributeValue(const MrvString& element, const char16_t* word, MrvString& value) {
  const int at = element.Find(word);
  if (at < 0) return false;
  const int open = element.FindChar(u'"', at);
  if (open < 0) return false;
  const int close = element.FindChar(u'"', open + 1);
  if (close < 0) return false;
  value = element.Mid(open + 1, close - open - 1);
  return true;
}

}  // namespace

const std::array<const char16_t*, 17>& DatabaseNameTable() {
  static const std::array<const char16_t*, 17> names = {
      u"MirelRules",         u"MirelAddition",         u"MirelDetails",         u"MirelBase",
      u"MirelProfiles2010",  u"MirelSettings",         u"MirelControlStructure", u"MirelBitmaps",
      u"MirelProject",       u"MirelCurrentProject",   u"MirelCurrentAddIn",    u"MirelProjectStandards",
      u"MirelDetailsBase",   u"MirelKernelEnvironment", u"MirelJointsCalculation", u"TesmoMapping2010",
      u"MirelGratings"};
  return names;
}

GrowableArray<DataSource> ParseDatabaseConfiguration(const MrvString& text) {
  GrowableArray<DataSource> entries;
  const MrvString open = u"<KelvianSteel>";
  const int bodyStart = text.Find(open);
  const int bodyEnd = text.Find(u"</KelvianSteel>");
  // A closing mark before the opening one leaves no body.
  if (bodyStart < 0 || bodyEnd < 0 || bodyEnd < bodyStart + open.Length()) return entries;
  const MrvString body = text.Mid(bodyStart + open.Length(), bodyEnd - bodyStart - open.Length());
  const MrvString elementStart = u"<DataSource";
  int position = 0;
  while (position < body.Length()) {
    const int start = body.Find(elementStart, position);
    const int end = body.Find(u"/>", position);
    if (start < 0 || end < 0) break;
    // A "/>" of another element before this one's start is passed over.
    if (end < start + elementStart.Length()) {
      position = end + 2;
      continue;
    }
    MrvString element = body.Mid(start + elementStart.Length(), end - start - elementStart.Length());
    element.TrimLeft().TrimRight();
    position = end + 2;
    DataSource entry;
    if (AttributeValue(element, u"Platform", entry.platform) && AttributeValue(element, u"Name", entry.name) &&
        AttributeValue(element, u"Value", entry.value))
      entries.Add(entry);
  }
  return entries;
}

DatabaseConfiguration::DatabaseConfiguration(const Registry& registry, const Flavour& flavour)
    : registry_(registry), flavour_(flavour), dataPath_(GetDataPath(registry)) {}

MrvString DatabaseConfiguration::GetConnectionString(const MrvString& name) {
  if (SameText(name, u"MirelProfiles2010") || SameText(name, u"TesmoMapping2010"))
    return GetDatabaseConnection(registry_, name);
  // Without a data folder the paths below it name nothing: never files of the working folder.
  if (SameText(name, u"MirelCurrentProject"))
    return dataPath_.IsEmpty() ? MrvString() : flavour_.OdbcDriverPrefix() + JoinHostPath(dataPath_, u"Kernel\\Data\\model.mdb");
  if (dataSourceTable_.Count() == 0) LoadDatabaseConfiguration();
  for (const DataSource& entry : dataSourceTable_)
    if (entry.platform == MrvString(flavour_.PlatformText()) && entry.name == name) return entry.value;
  return MrvString();
}

MrvString DatabaseConfiguration::ConfigurationFile() const {
  return JoinHostPath(dataPath_, u"Configuration\\DatabaseConfiguration.xml");
}

MrvString DatabaseConfiguration::WhyNoConnectionString(const MrvString& name) const {
  if (SameText(name, u"MirelProfiles2010") || SameText(name, u"TesmoMapping2010"))
    return MrvString().Format(u"no value %s under Software\\Valmora\\DatabaseConnections", name);
  if (dataPath_.IsEmpty() && DataPathTooLong(registry_))
    return MrvString().Format(u"no connection string, as the host's DataPath is longer than the %d characters the launcher can read",
                              kLongestStringValue);
  if (dataPath_.IsEmpty()) return u"no connection string, as the host's DataPath is not set";
  const MrvString file = ConfigurationFile();
  if (const char* reason = common::notRegularFileReason(common::fileKind(file.ToUtf8())))
    return MrvString().Format(u"no connection string, as %s cannot be read: %s", file, MrvString::FromUtf8(reason));
  return MrvString().Format(u"no connection string for platform %s in %s", MrvString(flavour_.PlatformText()), file);
}

void DatabaseConfiguration::LoadDatabaseConfiguration() {
  if (dataPath_.IsEmpty()) return;
  // A named pipe in its place would hold the launcher until something writes into it.
  if (common::fileKind(ConfigurationFile().ToUtf8()) != common::FileKind::Regular) return;
  MrvFileAccess file(ConfigurationFile(), u"r");
  if (!file.IsOpen() || file.Size() < 1) return;
  MrvString text;
  file.ReadAll(text, static_cast<int>(file.Size()));
  for (const DataSource& entry : ParseDatabaseConfiguration(text)) dataSourceTable_.Add(entry);
}

}  // namespace pelvar::update
