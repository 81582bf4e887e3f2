// Putting the host's program folder on the search path of Zelmo and the programs it starts,
// after removing the folders of other host installations.
#pragma once

#include <QString>
#include <functional>

namespace platform::registry {
class Registry;
}

namespace zelmo::shell {

// How a path list is written. The host's own form is ";"-separated, compared in lower case,
// each kept entry ending with ";". This system's form is ":"-separated and case-sensitive, with
// no trailing separator (an empty entry would mean the current folder).
struct PathListStyle {
  QChar listSeparator;
  QChar pathSeparator;
  bool lowerCase;         // entries are kept lower-cased
  bool terminateEntries;  // every kept entry ends with the separator
  // The long form of one entry (no separator), or the entry unchanged when it has none.
  std::function<QString(const QString&)> longForm;

  static PathListStyle windows(std::function<QString(const QString&)> longForm);
  static PathListStyle native();
};

// The list without empty or one-character entries and without folders of the host product
// ("valmora\kelviansteel") or of its predecessor ("orvelco gmbh\common\bin"), whose markers are
// sought in the long form of each entry, ignoring case.
QString removeHostFoldersFromPath(const QString& pathList, const PathListStyle& style);

// The cleaned list followed by the host's folder list; unchanged when either is empty.
QString pathWithHostFolders(const QString& pathList, const QString& addPath, const PathListStyle& style);

// Reads "AddPath" of the release 2010 environment key and rewrites PATH of this process.
void addHostPathToEnvironment(const platform::registry::Registry& registry);

}  // namespace zelmo::shell
