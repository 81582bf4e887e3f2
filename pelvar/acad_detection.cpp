// AutoCAD detection: the "/AcadVer" route and the registry route.
#include "pelvar/acad_detection.h"

#include <array>

#include "common/hostpath.h"
#include "pelvar/host_path.h"
#include "pelvar/qt_text.h"

namespace pelvar {

namespace {

const MrvString kAutodeskKey = u"Software\\Autodesk\\";
constexpr uint32_t kShortValueBytes = 500;
constexpr uint32_t kDwgValueBytes = 2048 * 2;

// CurVer texts of the releases, tested in this order.
struct CurVerRelease {
  const char16_t* text;
  int index;
};
constexpr std::array<CurVerRelease, 8> kCurVerReleases{{{u"R16", 1}, {u"R9", 1}, {u"R10", 1}, {u"R11", 1},
                                                        {u"R17", 2}, {u"R12", 2}, {u"R18", 3}, {u"R13", 3}}};

int ReleaseIndexOfCurVer(const MrvString& curVer) {
  for (const CurVerRelease& release : kCurVerReleases)
    if (curVer.Contains(release.text)) return release.index;
  return kReleaseUnknown;
}

// As the C library's wtoi: blanks, a sign, then decimal digits; 0 when there are none.
int LeadingNumber(const MrvString& text) {
  int i = 0;
  while (i < text.Length() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.Length() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9' && value < 1000000000; ++i) value = value * 10 + (text[i] - u'0');
  return static_cast<int>(negative ? -value : value);
}

bool HasDigit(const MrvString& text) {
  for (int i = 0; i < text.Length(); ++i)
    if (text[i] >= u'0' && text[i] <= u'9') return true;
  return false;
}

}  // namespace

MrvString AcadDetection::ReadShortString(bool machine, const MrvString& key, const MrvString& name) const {
  MrvString text;
  QueryString(registry_, HiveOf(machine), key, name, kShortValueBytes, text, ViewOf(machine));
  return text;
}

int AcadDetection::DetectAcad(MrvString& commandLine, MrvString& productKey, MrvString& executablePath,
                              bool& is64) const {
  executablePath = MrvString();
  const int releaseIndex = commandLine.Contains(u"/AcadVer")
                               ? ParseAcadVersionArgument(commandLine, productKey, executablePath, is64)
                               : FollowCurrentProduct(productKey, executablePath, is64);
  commandLine.TrimLeft();
  commandLine = MrvString(u"/nologo ") + commandLine;
  return releaseIndex;
}

int AcadDetection::FollowCurrentProduct(MrvString& productKey, MrvString& executablePath, bool& is64) const {
  const bool r15 = GetDwgAssociationVersion() == 15;
  int releaseIndex = r15 ? 0 : 3;
  MrvString path;
  if (!OpenAcadProductKey(r15, path)) return releaseIndex;
  productKey = path;

  const MrvString curVer = ReadShortString(r15, productKey, u"CurVer");
  if (!r15) releaseIndex = ReleaseIndexOfCurVer(curVer);
  const MrvString releaseKey = productKey + curVer + u"\\";
  if (!KeyExists(registry_, HiveOf(r15), releaseKey, ViewOf(r15))) return releaseIndex;
  productKey = releaseKey;

  const MrvString productCurVer = ReadShortString(r15, releaseKey, u"CurVer");
  const int dash = productCurVer.FindChar(u'-');
  const MrvString executableName = (productCurVer + u"\\").Left(dash >= 0 ? dash : 4) + u".exe";
  const MrvString productCodeKey = releaseKey + productCurVer + u"\\";
  if (!KeyExists(registry_, HiveOf(r15), productCodeKey, ViewOf(r15))) return releaseIndex;
  productKey = productCodeKey;
  ReadAcadLocation(productKey, executableName, executablePath, is64);
  return releaseIndex;
}

int AcadDetection::GetDwgAssociationVersion() const {
  MrvString association;
  if (!QueryString(registry_, Hive::ClassesRoot, u".dwg", u"", kDwgValueBytes, association)) return -1;
  return LeadingNumber(association.Right(2));
}

bool AcadDetection::OpenAcadProductKey(bool machine, MrvString& keyPath) const {
  const MrvString curProd = ReadShortString(machine, kAutodeskKey, u"CurProd");
  keyPath = kAutodeskKey + curProd + u"\\";
  if (KeyExists(registry_, HiveOf(machine), keyPath, ViewOf(machine))) return true;
  MrvString product;
  for (const MrvString& name : SubkeyNames(registry_, HiveOf(machine), kAutodeskKey, ViewOf(machine))) {
    if (name.Contains(u"AutoCAD")) {
      product = name;
      break;
    }
  }
  keyPath = kAutodeskKey + product + u"\\";
  return KeyExists(registry_, HiveOf(machine), keyPath, ViewOf(machine));
}

void AcadDetection::ReadAcadLocation(const MrvString& productKey, const MrvString& executableName,
                                     MrvString& executablePath, bool& is64) const {
  View view = View::Default;
  if (KeyExists(registry_, Hive::LocalMachine, productKey, view)) {
    if (flavour_.Can64BitAcad()) is64 = true;
  } else {
    view = flavour_.Wow64View32();
    if (!KeyExists(registry_, Hive::LocalMachine, productKey, view)) return;
  }
  // A location that cannot be read, or is empty, leaves the executable unknown rather than
  // guessing one (an empty folder would make the name a search on PATH).
  MrvString location;
  if (!QueryString(registry_, Hive::LocalMachine, productKey, u"AcadLocation", kShortValueBytes, location, view) ||
      location.IsEmpty())
    return;
  // Windows finds "ACAD.exe" whatever the case of the file's name; so do we.
  executablePath = FromQString(common::hostpath::resolveCaseInsensitive(ToQString(JoinHostPath(location, executableName))));
}

MrvString AcadDetection::ReleaseOfProductKey(const MrvString& productKey) {
  StringArray parts;
  productKey.Tokenize(u"\\", parts);
  return parts.Count() >= 5 ? parts[3] : MrvString();  // Software\Autodesk\<product>\<release>\<code>
}

MrvString AcadDetection::WhyNotFound(const MrvString& launcherCommandLine, const MrvString& productKey) const {
  MrvString named;
  if (launcherCommandLine.Contains(u"/AcadVer")) {
    MrvString rest = launcherCommandLine;
    if (!CutAcadVersionValue(rest, named) || named.Length() < 2 || !HasDigit(named))
      return u"/AcadVer is given without a release (such as /AcadVer R18.0)";
    if (productKey.IsEmpty()) return MrvString().Format(u"AutoCAD %s is not registered", named);
  } else {
    named = ReleaseOfProductKey(productKey);
    // A ".dwg" association with release 15 sends the search to the machine's products.
    if (named.IsEmpty())
      return GetDwgAssociationVersion() == 15 ? u"no AutoCAD is registered for this machine"
                                              : u"no AutoCAD is registered for this user";
  }
  // The product is the user's; the machine tells where it lies.
  View view = View::Default;
  if (!KeyExists(registry_, Hive::LocalMachine, productKey, view)) view = flavour_.Wow64View32();
  if (!KeyExists(registry_, Hive::LocalMachine, productKey, view))
    return MrvString().Format(flavour_.Is32BitProcess() ? u"AutoCAD %s is not registered in the 32-bit view"
                                                        : u"AutoCAD %s is not registered for this machine",
                              named);
  return MrvString().Format(u"AutoCAD %s has no folder (AcadLocation) in the registry", named);
}

int AcadDetection::ParseAcadVersionArgument(MrvString& commandLine, MrvString& productKey,
                                            MrvString& executablePath, bool& is64) const {
  int releaseIndex = 3;
  MrvString value;
  if (!CutAcadVersionValue(commandLine, value)) return releaseIndex;
  if (value.Length() < 2 || !HasDigit(value)) return releaseIndex;

  AcadVersion version = SplitAcadVersion(value);
  if (!version.release.IsEmpty()) releaseIndex = ReleaseIndexOfVersion(version.release);
  productKey = FindProductKey(version, releaseIndex == 0);
  if (!productKey.IsEmpty()) ReadAcadLocation(productKey, version.product.Left(4) + u".exe", executablePath, is64);
  return releaseIndex;
}

bool AcadDetection::CutAcadVersionValue(MrvString& commandLine, MrvString& value) {
  const int pos = commandLine.Find(u"/AcadVer");
  int start = pos + 8;
  while (start < commandLine.Length() && commandLine[start] == u' ') ++start;
  int end;
  if (start < commandLine.Length() && commandLine[start] == u'"') {
    const int closing = commandLine.FindChar(u'"', start + 1);
    if (closing < 0) return false;
    end = closing + 1;
  } else {
    end = commandLine.FindChar(u' ', start);
    if (end < 0) end = commandLine.Length();
  }
  if (end <= start) return false;

  value = commandLine.Mid(start, end - start);
  // the one character after the value, normally the separating blank, goes with it
  commandLine = commandLine.Left(pos) + commandLine.SubString(end + 1);
  if (value[0] == u'"') value = value.Mid(1, value.Length() - 2);
  return true;
}

AcadDetection::AcadVersion AcadDetection::SplitAcadVersion(const MrvString& value) {
  int separator = value.FindChar(u'.');
  if (separator < 0) separator = value.FindChar(u'\\');
  if (separator < 0) separator = value.FindChar(u'/');
  if (separator < 0) separator = value.Length();
  AcadVersion version{value.Left(separator), {}, {}};
  if (separator + 1 >= value.Length()) return version;
  int second = value.FindChar(u'\\', separator + 1);
  if (second < 0) second = value.FindChar(u'/', separator + 1);
  if (second >= 0) {
    version.minor = value.Mid(separator + 1, second - separator - 1);
    version.product = value.SubString(second + 1);
  } else if (value[separator] == u'.') {
    version.minor = value.SubString(separator + 1);
  } else {
    version.product = value.SubString(separator + 1);
  }
  return version;
}

int AcadDetection::ReleaseIndexOfVersion(const MrvString& release) {
  const char16_t* const releases[] = {u"15", u"16", u"17", u"18"};
  for (int i = 0; i < 4; ++i)
    if (release.Contains(releases[i])) return i;
  return kReleaseUnknown;
}

MrvString AcadDetection::FindProductKey(AcadVersion& version, bool machine) const {
  const Hive hive = HiveOf(machine);
  const View view = ViewOf(machine);
  if (!version.minor.IsEmpty() && !version.product.IsEmpty()) {
    // Release, minor and product code named: the first product that has them.
    const MrvString tail = version.release + u"." + version.minor + u"\\" + version.product;
    for (const MrvString& name : SubkeyNames(registry_, hive, kAutodeskKey, view))
      if (KeyExists(registry_, hive, kAutodeskKey + name + u"\\" + tail, view))
        return kAutodeskKey + name + u"\\" + tail + u"\\";
    return MrvString();
  }
  // Otherwise the current product's first release and product code that match.
  MrvString path;
  OpenAcadProductKey(machine, path);
  const MrvString search = version.minor.IsEmpty() ? version.release : version.release + u"." + version.minor;
  for (const MrvString& releaseName : SubkeyNames(registry_, hive, path, view)) {
    if (!releaseName.Contains(search)) continue;
    const MrvString releaseKey = path + releaseName + u"\\";
    for (const MrvString& productName : SubkeyNames(registry_, hive, releaseKey, view)) {
      if (version.product.IsEmpty() || productName.Contains(version.product)) {
        version.product = productName;
        return releaseKey + productName + u"\\";
      }
    }
  }
  return MrvString();
}

}  // namespace pelvar
