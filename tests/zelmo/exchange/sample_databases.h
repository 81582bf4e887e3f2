// The sample installation's host databases by logical name, and the sqlite3 tool, for the
// exchange tests.
#pragma once

#include "tests/support/sample_installation.h"
#include "zelmo/language/host_databases.h"

#include <QHash>
#include <QProcess>

namespace zelmo::exchange::testing {

inline ConnectionStringLookup sampleDatabases(const testing_support::SampleInstallation& sample) {
  return [&sample](const QString& name) -> QString {
    static const QHash<QString, QString> files = {
        {"mirelrules", "MirelRules"},     {"mireladdition", "MirelAddition"}, {"mirelprofiles", "MirelProfiles2010"},
        {"mireldetails", "MirelDetails"}, {"mirelbase", "MirelBase"},         {"mirelsettings", "MirelSettings"},
        {"mirelzelmo", "MirelZelmo"},     {"mirelcontrolstructure", "MirelControlStructure"}};
    const QString file = files.value(name.toLower());
    if (file.isEmpty()) return {};
    return "DBQ=" + QString::fromStdString((sample.hostRoot() / "Tavrina" / "Data" / (file.toStdString() + ".mdb")).string());
  };
}

// Runs a query with the sqlite3 program: rows as lines, columns joined by "|".
inline QString sqlite3(const std::filesystem::path& file, const QString& sql) {
  QProcess p;
  p.start("sqlite3", {QString::fromStdString(file.string()), sql});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace zelmo::exchange::testing
