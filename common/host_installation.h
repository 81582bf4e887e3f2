// The host product's installations: registry keys, target codes, database names and the folders
// of the regional edition (installation/host_lookup.h finds them in the registry).
#pragma once

#include <QString>
#include <QStringList>

namespace common {

// Which host installation a program works with. Lumex and Frendel receive it on the command
// line; Tarsel derives it from the folder it runs in.
enum TargetCode : int {
  kTargetNone = -2,
  kTargetPredecessor = 7,
  kTarget81 = 8,
  kTarget2009 = 9,
  kTarget2010 = 10,
};

// Registry keys under HKEY_LOCAL_MACHINE (read-only). Names compare ignoring case.
inline constexpr const char* kPredecessorKey = "\\SOFTWARE\\Orvelco\\Zorva";
inline constexpr const char* kPredecessorRootValue = "svTarget";
inline constexpr const char* kDatabaseConnectionsKey = "\\SOFTWARE\\Valmora\\DatabaseConnections";
inline constexpr const char* kBinPathValue = "BinPath";
inline constexpr const char* kDataPathValue = "DataPath";
inline constexpr const char* kAddPathValue = "AddPath";

// The program folder of the regional edition below the host's bin folder.
inline constexpr const char* kBinSubFolder = "Tavrina\\Bin\\";

// "\SOFTWARE\Valmora\KelvianSteel\<release>\Environment" for targets 8, 9 and 10; empty otherwise.
QString environmentKey(int target);
// The DatabaseConnections value naming the release's profile database ("MirelProfiles",
// "MirelProfiles2009", "MirelProfiles2010"); empty for an unknown target.
QString profileConnectionValue(int target);
// "MirelProfiles.mdb" (7 and 8), "MirelProfiles2009.mdb", "MirelProfiles2010.mdb".
QString profileDatabaseFile(int target);

// The file a host connection text names: the text after the first "DBQ=" (or "Data Source=")
// up to the next ";"; empty when there is none.
QString databaseFileOfConnectionText(const QString& connectionText);
// The folder cut out of a DatabaseConnections text: from just after the first "DBQ=" up to the
// first occurrence of fileName (both found ignoring case); empty when either is missing.
QString folderBeforeFileName(const QString& connectionText, const QString& fileName);

// The installation that holds a program, with the folders derived from it. Folders end in "/".
struct HostInstallation {
  int target = kTargetNone;
  QString exeFolder;            // folder of the running program
  QString hostBinRoot;          // BinPath, or the predecessor's root
  QString hostDataRoot;         // DataPath, or the predecessor's root
  QString hostSteelFolder;      // bin root + "Steel/"
  QString hostSteelDataFolder;  // data root + "Steel/Data/": home of "MirelBase.mdb"
  QString profilesDbPath;       // the release's profile database
  QString dataFolder;           // "Tavrina/Data/" (predecessor: "Tavrina/Bin/Data/"): own database
  QString supportFolder;        // "Tavrina/Support/" (predecessor: "Tavrina/Bin/Support/")
  // What was looked at and why it did not match, one line per installation tried; shown to
  // the user when nothing matches.
  QStringList diagnostics;

  bool found() const { return target > 0; }
};

}  // namespace common
