// Writing exchange files from the sample rule base, read back with the sqlite3 tool.
#include "zelmo/exchange/export_writer.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/exchange/export_run.h"

#include "platform/db/db.h"
#include "tests/support/qt_printers.h"
#include "tests/zelmo/exchange/sample_databases.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

namespace fs = std::filesystem;
using testing::sqlite3;

// Calls writeExchangeFile directly, without the dialogs and the search for sub-rules of an export
// run, and checks the result through SQL. twoRules() supplies the content and sources() says where
// the databases lie; a test spoils or replaces one of them to reach a special case. sample holds
// the databases that are read and out receives the files. The sources point to tables and capture
// the fixture, so they must not outlive it.
class ExportWriterTest : public ::testing::Test {
 protected:
  fs::path data() const { return sample.hostRoot() / "Tavrina" / "Data"; }
  ExportSources sources() {
    ExportSources s;
    // Names are compared in upper case, so a caller may spell them in any case. An unlisted name
    // gives an empty path.
    s.databasePath = [this](const QString& name) -> QString {
      const QString upper = name.toUpper();
      if (upper == "MIRELRULES") return QString::fromStdString((data() / "MirelRules.mdb").string());
      if (upper == "MIRELCONTROLSTRUCTURE") return QString::fromStdString((data() / "MirelControlStructure.mdb").string());
      if (upper == "MIRELDETAILS") return QString::fromStdString((data() / "MirelDetails.mdb").string());
      return {};
    };
    s.tableList = &tables;
    return s;
  }
  ExportContent twoRules() {
    ExportContent c;
    ExportRecord a;
    a.setText(ExportRecord::JointId, "BC_EndPlate");
    a.setText(ExportRecord::Subtypename, "BeamColumn");
    a.setText(ExportRecord::JointName, "Торцевая пластина");  // Cyrillic survives
    // The function name is converted on writing: fAAGETX comes out as fAGETX, while fAIDOUBLE
    // below stays as it is.
    a.setPart(0, "sSUB_EndPlate fAAGETX");
    a.setPart(1, "i1");
    a.setVersion(3);
    ExportRecord b;
    b.setText(ExportRecord::JointId, "SUB_EndPlate");
    b.setText(ExportRecord::Subtypename, "Subrules");
    b.setPart(0, "i1 fAIDOUBLE");
    c.rules = {a, b};
    // Three names lead to one table in the file: neither the name with a database before it nor
    // the one missing from the table list adds a row.
    c.tables = {"StiffenerTypes", "MirelBase.StiffenerTypes", "Unknown"};
    c.messages = true;
    c.messageReferences = {"p1003", "i201"};
    return c;
  }

  testing_support::SampleInstallation sample;
  testing_support::TempDir out;
  QList<language::TableListEntry> tables{{"StiffenerTypes", "STIFFENERTYPES", {}, "MirelDetails"}};
};

TEST_F(ExportWriterTest, WritesRulesTheirRowsMessagesAndTables) {
  const fs::path file = out.path() / "export.rul";
  writeExchangeFile(file, twoRules(), sources());

  // Keys follow the order of the rules, from 1. The second rule never had its Q part set, so the
  // column is NULL and the test for it gives 1.
  EXPECT_EQ(sqlite3(file, "SELECT Key, JointID, JointName, P, Q IS NULL, BitmapKey FROM RulesNew ORDER BY Key"),
            "1|BC_EndPlate|Торцевая пластина|sSUB_EndPlate fAGETX|0|0\n2|SUB_EndPlate||i1 fAIDOUBLE|1|0");
  EXPECT_EQ(sqlite3(file, "SELECT JointID FROM Rules2nd ORDER BY JointID"), "BC_EndPlate\nSUB_EndPlate");
  EXPECT_EQ(sqlite3(file, "SELECT Subtypename FROM RulesSubtypes ORDER BY 1"), "BeamColumn\nSubrules");
  EXPECT_EQ(sqlite3(file, "SELECT NameTable, ODBCTable FROM PozitionOfExpTable"), "StiffenerTypes|MirelDetails");
  const fs::path details = data() / "MirelDetails.mdb";
  // Compared with the source rather than a fixed number, so the sample table may grow.
  EXPECT_EQ(sqlite3(file, "SELECT count(*) FROM StiffenerTypes"), sqlite3(details, "SELECT count(*) FROM StiffenerTypes"));
  // The definitions keep declared types and indexes.
  EXPECT_EQ(sqlite3(file, "SELECT type FROM pragma_table_info('Rules2nd') WHERE name='JointID'"), "VARCHAR(32)");
  EXPECT_EQ(sqlite3(file, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='RulesNew'"), "RulesNew_JointID");
  // Nothing but the target was left in the folder, and no write-ahead log: the one file is all
  // there is to send, and it opens from read-only media. It is sound and has no unused pages.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator{}), 1);
  EXPECT_EQ(sqlite3(file, "PRAGMA journal_mode; PRAGMA freelist_count; PRAGMA integrity_check"), "delete\n0\nok");
}

TEST_F(ExportWriterTest, FailuresLeaveNoFileAndSaySo) {
  const struct {
    const char* what;
    // Breaks one thing, either the sources or the target, in a set made afresh for each case.
    std::function<void(ExportSources&, fs::path&)> spoil;
    const char* message;
  } cases[] = {
      {"disk full", [](ExportSources& s, fs::path&) { s.maxPageCount = 3; }, "full"},
      {"rename refused", [this](ExportSources&, fs::path& target) { fs::create_directory(target = out.path() / "dir.rul"); fs::create_directory(target / "x"); }, "cannot write"},
      {"unknown rule database", [](ExportSources& s, fs::path&) { s.databasePath = [](const QString&) { return QString(); }; }, "MIRELRULES"},
  };
  // A limit of 3 pages stands for the full disk. The refused rename has a folder with something in
  // it as its target, which a file cannot replace.
  for (const auto& c : cases) {
    fs::path target = out.path() / "export.rul";
    ExportSources s = sources();
    c.spoil(s, target);
    try {
      writeExchangeFile(target, twoRules(), s);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ExportError& e) {
      EXPECT_TRUE(e.message().contains(c.message)) << c.what << ": " << e.message().toStdString();
    }
    // The folder dir.rul made by the second case is still there in the third, so it is accepted;
    // an entry with another name is something the writer left behind.
    for (const auto& entry : fs::directory_iterator(out.path()))
      EXPECT_EQ(entry.path().filename().string().rfind("dir.rul", 0), 0u) << c.what << " left " << entry.path();
  }
}

TEST_F(ExportWriterTest, SourcesStayUnchanged) {
  const fs::path rules = data() / "MirelRules.mdb";
  const auto before = fs::last_write_time(rules);
  // Despite its name, schema holds the journal mode. It is stored in the file's header, so
  // switching it would alter the source for good.
  const QString schema = sqlite3(rules, "PRAGMA journal_mode");
  writeExchangeFile(out.path() / "a.rul", twoRules(), sources());
  EXPECT_EQ(fs::last_write_time(rules), before);
  EXPECT_EQ(sqlite3(rules, "PRAGMA journal_mode"), schema);
}

// A rule read from the rule database is written from its parts as stored, which the file
// keeps as they are unless a function name is to be converted or the part is empty; a part
// set on the record since it was read is written as set.
TEST_F(ExportWriterTest, RuleReadFromTheDatabaseIsWrittenAsStored) {
  // The test adds a rule of its own, so it works on a copy of the rule database.
  const fs::path rules = out.path() / "MirelRules.mdb";
  fs::copy_file(data() / "MirelRules.mdb", rules);
  sqlite3(rules, "INSERT INTO RulesNew (JointID, JointName, Subtypename, Version, P, Q, D, T, TPQ, BitmapKey) VALUES "
                 "('Узел', 'Имя fAAX', 'Кат', 2, 'sПод fAAGET i1', 'i1 fCCX', '', 'Текст', 'i7', 4)");
  std::optional<ExportRecord> read = RuleReader(QString::fromStdString(rules.string())).read("УЗЕЛ", false);
  ASSERT_TRUE(read);
  // Reading leaves fAAGET alone; the conversion to fAGET happens only when the file is written.
  EXPECT_EQ(read->part(0), "sПод fAAGET i1");
  // Part 5 is the TPQ column: the stored i7 gives way to this text, which is converted in its turn
  // to "i8 fAB".
  read->setPart(5, "i8 fAAB");
  ExportSources s = sources();
  s.databasePath = [&](const QString& name) { return name.toUpper() == "MIRELRULES" ? QString::fromStdString(rules.string()) : QString(); };
  const fs::path file = out.path() / "stored.rul";
  // With no tables and no messages asked for, the rule database is the only source needed, and the
  // lookup above knows no other.
  writeExchangeFile(file, {{*read}, {}, false, {}}, s);
  // D was stored as an empty text and A was not set at all; both come out as NULL. The function
  // name inside JointName is converted like those in the parts.
  EXPECT_EQ(sqlite3(file, "SELECT JointID, JointName, P, Q, D IS NULL, T, TPQ, A IS NULL, Version, BitmapKey FROM RulesNew"),
            "Узел|Имя fAX|sПод fAGET i1|i1 fCX|1|Текст|i8 fAB|1|2.0|4");
}

}  // namespace
}  // namespace zelmo::exchange
