// Rewriting the search path: the host-folder filter on either path-list form, and its use on
// this process's PATH.
#include "zelmo/shell/search_path.h"

#include "common/host_installation.h"
#include "common/hostpath.h"
#include "platform/registry/registry.h"

#include <QFileInfo>

namespace zelmo::shell {

PathListStyle PathListStyle::windows(std::function<QString(const QString&)> longForm) {
  return {u';', u'\\', true, true, std::move(longForm)};
}

PathListStyle PathListStyle::native() {
  return {u':', u'/', false, false, [](const QString& entry) {
            const QString canonical = QFileInfo(entry).canonicalFilePath();
            return canonical.isEmpty() ? entry : canonical;
          }};
}

QString removeHostFoldersFromPath(const QString& pathList, const PathListStyle& style) {
  const QString list = style.lowerCase ? pathList.toLower() : pathList;
  const QString sep(style.pathSeparator);
  const QString markers[] = {"valmora" + sep + "kelviansteel", "orvelco gmbh" + sep + "common" + sep + "bin"};
  QString result;
  qsizetype start = 0;
  while (start < list.size()) {
    qsizetype end = list.indexOf(style.listSeparator, start);
    const bool terminated = end >= 0;
    if (!terminated) end = list.size();
    const QString entry = list.mid(start, end - start);
    start = end + 1;
    // An entry of one character with its separator, or a last entry of one character.
    if (entry.size() + (terminated ? 1 : 0) <= 1) continue;
    QString longEntry = style.longForm ? style.longForm(entry) : entry;
    if (style.lowerCase) longEntry = longEntry.toLower();
    const bool hostFolder = std::any_of(std::begin(markers), std::end(markers), [&](const QString& m) {
      return longEntry.contains(m, Qt::CaseInsensitive);
    });
    if (hostFolder) continue;
    if (!result.isEmpty() && !result.endsWith(style.listSeparator)) result += style.listSeparator;
    result += longEntry;
    if (style.terminateEntries) result += style.listSeparator;
  }
  return result;
}

QString pathWithHostFolders(const QString& pathList, const QString& addPath, const PathListStyle& style) {
  if (addPath.isEmpty() || pathList.isEmpty()) return pathList;
  QString result = removeHostFoldersFromPath(pathList, style);
  if (!result.isEmpty() && !result.endsWith(style.listSeparator)) result += style.listSeparator;
  result += addPath;
  if (style.terminateEntries && !result.endsWith(style.listSeparator)) result += style.listSeparator;
  return result;
}

void addHostPathToEnvironment(const platform::registry::Registry& registry) {
  const auto addPath = registry.getString(platform::registry::Hive::LocalMachine,
                                          common::environmentKey(common::kTarget2010).toStdString(),
                                          common::kAddPathValue);
  if (!addPath) return;
  // The host writes its folder list with ";"; this system separates with ":".
  QStringList folders;
  for (const QString& folder : QString::fromStdString(*addPath).split(u';', Qt::SkipEmptyParts)) {
    QString native = common::hostpath::toNative(folder);
    if (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    folders.append(native);
  }
  const QString path = qEnvironmentVariable("PATH");
  const QString rewritten = pathWithHostFolders(path, folders.join(u':'), PathListStyle::native());
  if (rewritten != path) qputenv("PATH", rewritten.toLocal8Bit());
}

}  // namespace zelmo::shell
