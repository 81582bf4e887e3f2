// How Zelmo's libraries reach the host databases: by logical name through the shell's
// connection-string service, one connection per operation.
#pragma once

#include <QString>
#include <functional>

namespace zelmo {

// Gives the connection string of a host database by its logical name ("MirelRules",
// "MirelZelmo", ...); the empty text for a name it does not know.
using ConnectionStringLookup = std::function<QString(const QString& logicalName)>;

namespace db_names {
inline const QString kRules = QStringLiteral("MirelRules");
inline const QString kAddition = QStringLiteral("MirelAddition");
inline const QString kDetails = QStringLiteral("MirelDetails");
inline const QString kBase = QStringLiteral("MirelBase");
inline const QString kProfiles = QStringLiteral("MirelProfiles");
inline const QString kSettings = QStringLiteral("MirelSettings");
inline const QString kControlStructure = QStringLiteral("MirelControlStructure");
inline const QString kBitmaps = QStringLiteral("MirelBitmaps");
inline const QString kZelmo = QStringLiteral("MirelZelmo");
}  // namespace db_names

}  // namespace zelmo
