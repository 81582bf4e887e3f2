// The own database of the sample installation has every table and column the program and
// the add-on use, with the declared types; all_1 answers the handle collection.
#include <gtest/gtest.h>

#include <QMap>

#include "platform/db/db.h"
#include "platform/process/process.h"
#include "tarsel/model/assembly_handles.h"
#include "tests/support/sample_installation.h"

namespace {

// "name type" per column, read with the sqlite3 tool.
QMap<QString, QString> columnsOf(const std::filesystem::path& db, const QString& table) {
  QByteArray out;
  QString error;
  EXPECT_EQ(platform::process::runAndWait(QStringLiteral("sqlite3"),
                                          {QString::fromStdString(db.string()),
                                           QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table)},
                                          {}, nullptr, &error, &out, 30000),
            0)
      << error.toStdString();
  QMap<QString, QString> columns;
  for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(QLatin1Char('|'));
    columns.insert(parts.value(0), parts.value(1));
  }
  return columns;
}

// Type words: t = text of the default length, tN = text(N), s = small integer, i = integer,
// f = float, b = yes/no.
QString declared(const QString& code) {
  if (code == QLatin1String("t")) return QStringLiteral("VARCHAR(255)");
  if (code.startsWith(QLatin1Char('t'))) return QStringLiteral("VARCHAR(%1)").arg(code.mid(1));
  if (code == QLatin1String("s")) return QStringLiteral("SMALLINT");
  if (code == QLatin1String("i")) return QStringLiteral("INTEGER");
  if (code == QLatin1String("f")) return QStringLiteral("DOUBLE");
  return QStringLiteral("BIT");
}

}  // namespace

TEST(OwnDatabase, SchemaHasEveryTableAndColumn) {
  testing_support::SampleInstallation sample;
  const auto vorek = sample.hostRoot() / "Tavrina" / "Data" / "vorek.mdb";
  const QMap<QString, QString> expected = {
      {"allm",
       "sortt s, sortt2 i, mp t5, ismp t5, typ t40, qty t4, qty2 i, qtyparts i, compprofqty i, PROFCLASS t, PROFILE t, "
       "zsprofclass t50, ZSPROFNAME t50, MATER t30, LENGTH i, WIDTH i, THICK f, PERIM i, SEC_AREA f, MASSA1M f, "
       "BE_PL t10, HANDLER t6, MHANDLE t50, MPREFIX t50, mprefix_mpn t50, mprefix_spn t, SPN t7, WEIGHT f, "
       "weight_s t15, MWEIGHT f, ESKIZ t10, mname t30, KMNAME t30, GRKONSTR t5, NOTE t50, LIST_NUMB t5, COVER t15, "
       "USILM t, USILN t, USILQ t"},
      {"all_1",
       "key t, sph t, mph t, prefmpn t, prefspn t, mpn t, spn t, refrx i, refry i, refrz i, objtype i, wkat t, wlen i, "
       "weldtypelow i"},
      {"info", "spnbad i, mtypqty i, mqty i"},
      {"bolts", "handler t, paket f, bb_xx i, bb_yy i, diam i, komplekt t, length i, prochn t, gost t40, note t"},
      {"dwgmarks", "name t"},
      {"rect", "xxx i, yyy i"},
      {"config", "prt t, plt t, calclen_tmp i"},
      {"categs", "KEYY t, CATEG t100, ROLE t50"},
      {"funcpref", "key i, USE b, FUNC t, PREFIX t10, PREFIXkm t10"},
      {"tsm_work", "VID t, MARKA t, OBOZN t, M1 f, M11 f"},
      {"matgost",
       "KEY t, FULL_NAME t, TABLENAME t, GOST_STEEL t, MATER1 t, MATER10 t, INDEX i, pict t"},
      {"main",
       "key i, USE b, USEUSE b, STANDNAME t, SECTNAME t, SHORTNAME t, KEYMATER t, CURMATER1 b, CURMATER9 b, "
       "CURMATER0 b, SEC_AREA f, MASSA1M f, PERIM i"},
  };
  for (auto table = expected.begin(); table != expected.end(); ++table) {
    SCOPED_TRACE(table.key().toStdString());
    const QMap<QString, QString> actual = columnsOf(vorek, table.key());
    ASSERT_FALSE(actual.isEmpty()) << "missing table";
    for (const QString& column : table.value().split(QStringLiteral(", "))) {
      const QString name = column.section(QLatin1Char(' '), 0, 0);
      EXPECT_EQ(actual.value(name), declared(column.section(QLatin1Char(' '), 1))) << name.toStdString();
    }
  }
  // The add-on reads one config row; the catalogue comes filled.
  platform::db::Connection db(QString::fromStdString(vorek.string()));
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM config")).toInt(), 1);
  EXPECT_GE(db.scalar(QStringLiteral("SELECT count(*) FROM matgost")).toInt(), 10);
  EXPECT_GE(db.scalar(QStringLiteral("SELECT count(*) FROM main")).toInt(), 100);
}

TEST(OwnDatabase, CollectsTheHandlesThatBelongTogether) {
  testing_support::SampleInstallation sample;
  platform::db::Connection db(QString::fromStdString((sample.hostRoot() / "Tavrina" / "Data" / "vorek.mdb").string()));
  // Mark Б1 with two assemblies (main parts 10 and 20), each with a plate "2" at two placements.
  const QVariantList rows[] = {
      {"10", "10", "Б1", "Б1-1", "1", "1", 0, 0, 0}, {"11", "10", "Б1", "Б1-2", "1", "2", 1, 0, 0},
      {"12", "10", "Б1", "Б1-2", "1", "2", 1, 0, 0}, {"13", "10", "Б1", "Б1-2", "1", "2", 2, 0, 0},
      {"20", "20", "Б1", "Б1-1", "1", "1", 0, 0, 0}, {"21", "20", "Б1", "Б1-2", "1", "2", 1, 0, 0},
      {"30", "30", "К1", "К1-1", "5", "1", 0, 0, 0},
  };
  for (const QVariantList& r : rows)
    db.execute(QStringLiteral("INSERT INTO all_1 (sph, mph, prefmpn, prefspn, mpn, spn, refrx, refry, refrz) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               r);
  platform::db::Recordset all1(db, QStringLiteral("SELECT * FROM all_1 ORDER BY rowid"));
  using tarsel::AssemblyScope;
  const auto handles = [&](const char* handle, const char* mark, AssemblyScope scope, bool objects = false) {
    return tarsel::collectAssemblyHandles(all1, QString::fromUtf8(handle), QString::fromUtf8(mark), scope, objects);
  };
  EXPECT_EQ(handles("11", "", AssemblyScope::Assembly).handles.join(QLatin1Char(':')), QStringLiteral("11:12:21"));
  EXPECT_EQ(handles("11", "", AssemblyScope::PartType).handles.join(QLatin1Char(':')), QStringLiteral("11:12:13:21"));
  EXPECT_EQ(handles("", "Б1", AssemblyScope::MarkMains).handles.join(QLatin1Char(':')), QStringLiteral("10:20"));
  EXPECT_EQ(handles("", "Б1", AssemblyScope::MarkMains, true).handles.size(), 6);
  EXPECT_EQ(handles("", "К1", AssemblyScope::Mark).handles, QStringList{QStringLiteral("30")});
  EXPECT_EQ(handles("99", "", AssemblyScope::Assembly).code, -1);
  EXPECT_EQ(handles("", "Х9", AssemblyScope::Mark).code, -2);
  EXPECT_EQ(handles("", "Х9", AssemblyScope::MarkMains, true).code, -3);
  EXPECT_EQ(handles("99", "", AssemblyScope::PartType).code, -4);
}
