// Builds the sample rule base in memory from its scripts and reads the rules' dialog sections.
#include "tests/zelmo/designer/sample_rules.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include "tests/support/temp_dir.h"

namespace zelmo::designer {

// Scripts in name order, as the installation builder runs them.
QList<StoredRule> sampleRules() {
  const QDir folder(QString::fromStdString(
      (testing_support::sourceDir() / "samples/databases/Tavrina/Data/MirelRules.mdb").string()));
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  for (const QString& name : folder.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(sqlite3_exec(db, file.readAll().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << name.toStdString() << ": " << sqlite3_errmsg(db);
  }
  QList<StoredRule> rules;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "select JointID, D, A, Q from RulesNew where coalesce(D,'') <> '' or coalesce(A,'') <> '' order by Key",
                     -1, &statement, nullptr);
  const auto text = [&](int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
  };
  while (sqlite3_step(statement) == SQLITE_ROW) rules.append({text(0), text(1), text(2), text(3)});
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rules;
}

}  // namespace zelmo::designer
