// The host installation's registry keys, target codes and database names, and the texts derived from them.
#include "common/host_installation.h"

namespace common {

QString environmentKey(int target) {
  switch (target) {
    case kTarget81: return QStringLiteral("\\SOFTWARE\\Valmora\\KelvianSteel\\8.1\\Environment");
    case kTarget2009: return QStringLiteral("\\SOFTWARE\\Valmora\\KelvianSteel\\2009\\Environment");
    case kTarget2010: return QStringLiteral("\\SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment");
    default: return {};
  }
}

QString profileConnectionValue(int target) {
  switch (target) {
    case kTarget81: return QStringLiteral("MirelProfiles");
    case kTarget2009: return QStringLiteral("MirelProfiles2009");
    case kTarget2010: return QStringLiteral("MirelProfiles2010");
    default: return {};
  }
}

QString profileDatabaseFile(int target) {
  switch (target) {
    case kTargetPredecessor:
    case kTarget81: return QStringLiteral("MirelProfiles.mdb");
    case kTarget2009: return QStringLiteral("MirelProfiles2009.mdb");
    case kTarget2010: return QStringLiteral("MirelProfiles2010.mdb");
    default: return {};
  }
}

QString databaseFileOfConnectionText(const QString& connectionText) {
  for (const QLatin1String marker : {QLatin1String("DBQ="), QLatin1String("Data Source=")}) {
    const qsizetype at = connectionText.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    const qsizetype start = at + marker.size();
    const qsizetype end = connectionText.indexOf(QLatin1Char(';'), start);
    QString file = connectionText.mid(start, end < 0 ? -1 : end - start).trimmed();
    if (file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"')))
      file = file.mid(1, file.size() - 2);
    return file;
  }
  return {};
}

QString folderBeforeFileName(const QString& connectionText, const QString& fileName) {
  const QString marker = QStringLiteral("DBQ=");
  const qsizetype at = connectionText.indexOf(marker, 0, Qt::CaseInsensitive);
  if (at < 0 || fileName.isEmpty()) return {};
  const qsizetype start = at + marker.size();
  const qsizetype end = connectionText.indexOf(fileName, start, Qt::CaseInsensitive);
  if (end < 0) return {};
  return connectionText.mid(start, end - start);
}

}  // namespace common
