// A fresh own database ("vorek.mdb") for Tarsel tests: the sample schema in a temporary folder,
// with rows of allm and categs given by the test.
#pragma once

#include "platform/db/db.h"
#include "tests/support/temp_dir.h"

#include <QFile>

#include <memory>
#include <tuple>
#include <vector>

namespace reports_testing {

inline QString ownSchemaSql() {
  QFile f(QString::fromStdString(
      (testing_support::sourceDir() / "samples/databases/Tavrina/Data/vorek.mdb/10-tarsel-schema.sql").string()));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("the own database schema is missing");
  return QString::fromUtf8(f.readAll());
}

class OwnDatabaseFile {
 public:
  OwnDatabaseFile() {
    file = dir / "vorek.mdb";
    {
      platform::db::Connection created = platform::db::Connection::create(file);
      created.executeScript(ownSchemaSql());
    }
    own = std::make_unique<platform::db::Connection>(QString::fromStdString(file.string()));
  }
  // categs rows (KEYY, CATEG, ROLE).
  void addCategories(const std::vector<std::tuple<QString, QString, QString>>& rows) {
    for (const auto& [key, categ, role] : rows)
      own->execute("INSERT INTO categs (KEYY, CATEG, ROLE) VALUES (?, ?, ?)", {key, categ, role});
  }
  // One allm row from column names and values.
  void addRow(const QStringList& columns, const QVariantList& values) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    own->execute(QString("INSERT INTO allm (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")), values);
  }

  testing_support::TempDir dir;
  std::filesystem::path file;
  std::unique_ptr<platform::db::Connection> own;
};

}  // namespace reports_testing
