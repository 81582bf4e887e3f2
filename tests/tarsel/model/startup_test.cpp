// Start-up on the sample installation: release 2010 found, three databases open, spec.ini
// written and read, config updated; and what happens when something is missing.
#include "tarsel/model/program_state.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <memory>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "tarsel/model/settings_file.h"
#include "tests/support/database_states.h"
#include "tests/support/named_pipe.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;

namespace {

QString exeFolderOf(const testing_support::SampleInstallation& sample) {
  return QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string()) + QLatin1Char('/');
}

// One value read with the sqlite3 tool.
QString sqliteValue(const std::filesystem::path& db, const QString& sql) {
  QByteArray out;
  QString error;
  EXPECT_EQ(platform::process::runAndWait(QStringLiteral("sqlite3"), {QString::fromStdString(db.string()), sql}, {}, nullptr,
                                          &error, &out, 30000),
            0)
      << error.toStdString();
  return QString::fromUtf8(out).trimmed();
}

}  // namespace

TEST(Startup, FindsRelease2010AndOpensItsDatabases) {
  testing_support::SampleInstallation sample;
  const auto registry = platform::registry::Registry::fromEnvironment();
  const auto vorek = sample.hostRoot() / "Tavrina" / "Data" / "vorek.mdb";
  const auto specIni = sample.hostRoot() / "Tavrina" / "Support" / "spec.ini";
  std::filesystem::remove(specIni);
  {
    ProgramState state;
    ASSERT_EQ(state.startUp(registry, exeFolderOf(sample)), 10);
    EXPECT_TRUE(state.problems().isEmpty()) << state.problems().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(state.Zs56);
    EXPECT_EQ(state.Zs56->weldObjectType(), 20015);
    EXPECT_TRUE(state.ADOConBase && state.ADOConProf && state.ADOCmdb);
    EXPECT_TRUE(state.Zs56->ownConnection().contains(QStringLiteral("Password=\"\";User ID=Admin;Data Source=")));
    EXPECT_TRUE(state.Zs56->ownConnection().endsWith(QStringLiteral("Tavrina/Data/vorek.mdb;Mode=ReadWrite|Share Deny None")));
    EXPECT_TRUE(state.Zs56->profileConnection().contains(QStringLiteral("MirelProfiles2010.mdb")));
    EXPECT_EQ(state.MaterialKeys.size(), state.MaterialRunNames.size());
    EXPECT_EQ(state.MaterialKeys.value(0), QStringLiteral("С235"));
    EXPECT_TRUE(state.RoleNames.contains(QStringLiteral("None=Нет")));
    auto classes = state.Zs56->OpenSharedTable(QStringLiteral("ProfileMasterTable"), QStringLiteral("prof"));
    ASSERT_TRUE(classes);
    EXPECT_GE(classes->recordCount(), 10);
    EXPECT_FALSE(state.Zs56->OpenSharedTable(QStringLiteral("NoSuchTable"), QStringLiteral("prof")));
    EXPECT_EQ(state.settings.platePrefix, QStringLiteral("-"));
  }
  // The defaults were written in Windows-1251.
  QFile ini(QString::fromStdString(specIni.string()));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("massa=\xEA\xE3\r\n"));
  ini.close();
  EXPECT_EQ(sqliteValue(vorek, QStringLiteral("SELECT prt || '/' || plt FROM config")), QStringLiteral("1/1"));

  // A hand-edited file: prt reaches config, a comma decimal is reported and defaulted.
  SettingsList list = loadSettingsFile(specIni);
  setSettingValue(list, QStringLiteral("prt"), QStringLiteral("0"));
  setSettingValue(list, QStringLiteral("FontSize1"), QStringLiteral("2,8"));
  saveSettingsFile(specIni, list);
  ProgramState again;
  ASSERT_EQ(again.startUp(registry, exeFolderOf(sample)), 10);
  ASSERT_EQ(again.problems().size(), 1);
  EXPECT_TRUE(again.problems()[0].contains(QStringLiteral("FontSize1=2,8")));
  EXPECT_DOUBLE_EQ(again.Zs56->headerTextHeight, 2.8);
  EXPECT_EQ(sqliteValue(vorek, QStringLiteral("SELECT prt FROM config")), QStringLiteral("0"));
}

TEST(Startup, MissingPiecesAreReportedAndTheRestWorks) {
  testing_support::SampleInstallation sample;
  const auto registry = platform::registry::Registry::fromEnvironment();
  const auto data = sample.hostRoot() / "Tavrina" / "Data";

  ProgramState outside;
  EXPECT_EQ(outside.startUp(registry, QStringLiteral("/nowhere/Tavrina/Bin/")), -2);
  EXPECT_FALSE(outside.Zs56);
  EXPECT_FALSE(outside.host.diagnostics.isEmpty());

  std::filesystem::rename(data / "vorek.mdb", data / "vorek.bak");
  {
    ProgramState state;
    ASSERT_EQ(state.startUp(registry, exeFolderOf(sample)), 10);
    EXPECT_FALSE(state.ownDatabaseOpen());
    ASSERT_EQ(state.problems().size(), 1);
    EXPECT_TRUE(state.problems()[0].contains(QStringLiteral("vorek.mdb")));
    EXPECT_FALSE(state.MaterialKeys.isEmpty());  // the host lists do not need the own database
    EXPECT_DOUBLE_EQ(state.settings.fontSize1, 2.8);
  }
  std::filesystem::rename(data / "vorek.bak", data / "vorek.mdb");
  std::filesystem::rename(data / "MirelBase.mdb", data / "MirelBase.bak");
  ProgramState noBase;
  ASSERT_EQ(noBase.startUp(registry, exeFolderOf(sample)), 10);
  EXPECT_TRUE(noBase.ownDatabaseOpen());
  EXPECT_TRUE(noBase.MaterialKeys.isEmpty());
  ASSERT_FALSE(noBase.problems().isEmpty());
  EXPECT_TRUE(noBase.problems()[0].contains(QStringLiteral("MirelBase.mdb")));
}

// What keeps the program's own database from opening is told in Russian, the file named once.
TEST(Startup, AnUnreadableOwnDatabaseIsToldInRussianByItsCause) {
  testing_support::SampleInstallation sample;
  const auto registry = platform::registry::Registry::fromEnvironment();
  const auto vorek = sample.hostRoot() / "Tavrina" / "Data" / "vorek.mdb";
  std::filesystem::rename(vorek, vorek.string() + ".bak");
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"missing", [] {}, "файл не найден"},
      {"no database", [&] { std::ofstream(vorek) << "not a database" << std::string(200, 'x'); }, "это не база данных"},
      {"folder", [&] { std::filesystem::create_directory(vorek); }, "это папка"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(vorek);
    c.make();
    ProgramState state;
    ASSERT_EQ(state.startUp(registry, exeFolderOf(sample)), 10) << c.what;
    EXPECT_FALSE(state.ownDatabaseOpen()) << c.what;
    ASSERT_EQ(state.problems().size(), 1) << c.what;
    const QString problem = state.problems()[0];
    EXPECT_TRUE(problem.startsWith("Не удалось открыть базу данных программы ")) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(QStringLiteral(": ") + QString::fromUtf8(c.reason))) << problem.toStdString();
    EXPECT_EQ(problem.count("vorek.mdb"), 1) << problem.toStdString();
    EXPECT_EQ(state.ownDatabaseFailure, problem) << c.what;
  }
}

// A program's database that start-up cannot read, or can read but not write, is told in one
// sentence that names the file once and its cause, in the user's terms: no table or column.
TEST(Startup, AnOwnDatabaseItCannotUseIsOneSentence) {
  using testing_support::HeldDatabase;
  using testing_support::ReadOnlyDatabase;
  testing_support::SampleInstallation sample;
  const auto registry = platform::registry::Registry::fromEnvironment();
  const auto vorek = sample.hostRoot() / "Tavrina" / "Data" / "vorek.mdb";
  const auto stored = vorek.string() + ".stored";
  std::filesystem::copy_file(vorek, stored);
  const struct {
    const char* what;
    std::function<std::shared_ptr<void>()> make;  // the state lasts while the result lives
    const char* told;
  } cases[] = {
      {"damaged",
       [&] {
         // Garbage over the pages of two tables start-up reads and writes; the file still opens.
         sqlite3* db = nullptr;
         sqlite3_open_v2(vorek.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
         sqlite3_stmt* pages = nullptr;
         sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name IN ('categs', 'config')",
                            -1, &pages, nullptr);
         std::fstream file(vorek, std::ios::in | std::ios::out | std::ios::binary);
         while (sqlite3_step(pages) == SQLITE_ROW) {
           const auto size = sqlite3_column_int64(pages, 1);
           file.seekp((sqlite3_column_int64(pages, 0) - 1) * size);
           file << std::string(size_t(size), '\x5a');
         }
         sqlite3_finalize(pages);
         sqlite3_close(db);
         return std::shared_ptr<void>();
       },
       "Не удалось прочитать базу данных %1: файл повреждён"},
      {"read-only", [&] { return std::make_shared<ReadOnlyDatabase>(vorek, ReadOnlyDatabase::Media::File); },
       "Не удалось записать в базу данных %1: файл доступен только для чтения; настройки действуют до выхода"},
      {"held by another program", [&] { return std::make_shared<HeldDatabase>(vorek, HeldDatabase::Hold::Writing); },
       "Не удалось записать в базу данных %1: файл занят другой программой; настройки действуют до выхода"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(stored, vorek, std::filesystem::copy_options::overwrite_existing);
    const std::shared_ptr<void> kept = c.make();
    ProgramState state;
    ASSERT_EQ(state.startUp(registry, exeFolderOf(sample)), 10);
    EXPECT_EQ(state.problems(), QStringList{QString::fromUtf8(c.told).arg(QString::fromStdString(vorek.string()))});
  }
}

// A settings file that cannot be read is told in Russian, named once; the defaults hold.
TEST(Startup, AnUnreadableSettingsFileIsToldInRussian) {
  testing_support::SampleInstallation sample;
  const auto specIni = sample.hostRoot() / "Tavrina" / "Support" / "spec.ini";
  std::filesystem::remove(specIni);
  std::filesystem::create_directory(specIni);
  ProgramState state;
  ASSERT_EQ(state.startUp(platform::registry::Registry::fromEnvironment(), exeFolderOf(sample)), 10);
  ASSERT_EQ(state.problems().size(), 1);
  const QString problem = state.problems()[0];
  EXPECT_TRUE(problem.startsWith(QStringLiteral("Не удалось прочитать файл настроек %1: ").arg(QString::fromStdString(specIni.string()))))
      << problem.toStdString();
  EXPECT_EQ(problem.count(QStringLiteral("spec.ini")), 1) << problem.toStdString();
  EXPECT_DOUBLE_EQ(state.settings.fontSize1, 2.8);
}

// A named pipe in the place of the settings file would hold the start in open() with no window
// shown: it is refused at once, told in Russian with the file's name, the defaults are used, and
// nothing is written over it.
TEST(Startup, ASettingsFileThatIsANamedPipeIsToldAndTheDefaultsAreUsed) {
  testing_support::SampleInstallation sample;
  const auto registry = platform::registry::Registry::fromEnvironment();
  const auto specIni = sample.hostRoot() / "Tavrina" / "Support" / "spec.ini";
  std::filesystem::remove(specIni);
  const testing_support::NamedPipe pipe(specIni);
  ProgramState state;
  EXPECT_TRUE(pipe.returnsAtOnce([&] { ASSERT_EQ(state.startUp(registry, exeFolderOf(sample)), 10); }));
  ASSERT_EQ(state.problems().size(), 1) << state.problems().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(state.problems()[0], QStringLiteral("Не удалось прочитать файл настроек %1: это именованный канал, а не обычный файл. "
                                                "Программа работает с настройками по умолчанию.")
                                     .arg(state.settingsFile()));
  EXPECT_EQ(state.settingsList, defaultSettings(state.windowsFolder));
  EXPECT_EQ(std::filesystem::status(specIni).type(), std::filesystem::file_type::fifo);
}
