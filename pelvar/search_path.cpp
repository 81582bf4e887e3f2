// Rebuilding the launcher's PATH before AutoCAD inherits it.
#include "pelvar/search_path.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "common/hostpath.h"
#include "pelvar/host_environment.h"
#include "pelvar/qt_text.h"
#include "platform/process/process.h"

namespace pelvar {

namespace {

// Folders of the host product and of its predecessor's shared programs, in lower case.
constexpr std::array<std::u16string_view, 2> kHostFolderMarkers{u"valmora/kelviansteel", u"orvelco gmbh/common/bin"};
constexpr uint32_t kAddPathBufferBytes = 32768 * 2;

// Lower case with "/" separators, so "C:\Program Files\Valmora\KelvianSteel" and
// "/opt/VALMORA/KelvianSteel" both show the marker.
std::u16string comparable(const MrvString& path) {
  std::u16string text(QString::fromUtf16(path.c_str(), path.Length()).toLower().toStdU16String());
  std::replace(text.begin(), text.end(), u'\\', u'/');
  return text;
}

bool inHostFolder(const MrvString& path) {
  const std::u16string text = comparable(path);
  return std::any_of(kHostFolderMarkers.begin(), kHostFolderMarkers.end(),
                     [&](std::u16string_view marker) { return text.find(marker) != std::u16string::npos; });
}

}  // namespace

MrvString LongPathOf(const MrvString& entry) {
  std::error_code ec;
  const auto real = std::filesystem::weakly_canonical(std::filesystem::path(entry.ToUtf8()), ec);
  return ec ? entry : MrvString::FromUtf8(real.string());
}

StringArray FilterPathEntries(const MrvString& oldPath, const LongPathForm& longForm) {
  StringArray entries, kept;
  oldPath.Tokenize(u":", entries);
  for (const MrvString& entry : entries) {
    if (entry.Length() <= 1) continue;
    if (inHostFolder(entry) || inHostFolder(longForm(entry))) continue;
    kept.Add(entry);
  }
  return kept;
}

MrvString BuildSearchPath(const MrvString& addPath, const MrvString& oldPath, const LongPathForm& longForm) {
  StringArray folders;
  addPath.Tokenize(u";", folders);
  for (MrvString& folder : folders) folder = FromQString(common::hostpath::toNative(ToQString(folder)));
  for (const MrvString& entry : FilterPathEntries(oldPath, longForm)) folders.Add(entry);
  MrvString path;
  for (const MrvString& folder : folders) path = path.IsEmpty() ? folder : path + u":" + folder;
  return path;
}

void UpdateProcessPath(const Registry& registry) {
  MrvString addPath;
  QueryString(registry, Hive::LocalMachine, GetEnvironmentKeyPath(), u"AddPath", kAddPathBufferBytes, addPath);
  const MrvString oldPath = FromQString(platform::process::environmentVariable("PATH"));
  if (oldPath.IsEmpty()) return;
  const MrvString newPath = BuildSearchPath(addPath, oldPath);
  // With nothing left, no PATH at all is safer than an empty one (which means the current folder).
  platform::process::setEnvironmentVariable("PATH", newPath.IsEmpty() ? QString() : ToQString(newPath));
}

}  // namespace pelvar
