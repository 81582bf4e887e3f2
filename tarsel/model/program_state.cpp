// Tarsel's start-up: host installation, services object, connections, settings and lists.
#include "tarsel/model/program_state.h"

#include <QFileInfo>

#include "common/hostpath.h"
#include "common/read_file.h"
#include "installation/host_lookup.h"
#include "platform/folders/folders.h"
#include "platform/registry/registry.h"

namespace tarsel {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Recordset;

QString hostMissingText(const common::HostInstallation& host) {
  QString text = QString::fromUtf8(kHostMissingMessage);
  if (!host.diagnostics.isEmpty())
    text += QStringLiteral("\n\nПрограмма: %1\n%2").arg(host.exeFolder, host.diagnostics.join(QLatin1Char('\n')));
  return text;
}

ProgramState::ProgramState() = default;

ProgramState::~ProgramState() {
  // Tables before the connections they read through.
  Tmdb2.reset();
  ADOtsp.reset();
  if (Zs56) Zs56->setSharedConnections(nullptr, nullptr);
}

QStringList ProgramState::takeProblems() {
  QStringList taken;
  taken.swap(problems_);
  return taken;
}

int ProgramState::DetectHostInstallation(const platform::registry::Registry& registry, const QString& exeFolder) {
  host = installation::detectHostInstallation(registry, exeFolder, BinSubFolder);
  HostTarget = host.target;
  return HostTarget;
}

QString ProgramState::settingsFile() const {
  return common::hostpath::join(host.supportFolder, QString::fromLatin1(kSettingsFileName));
}

int ProgramState::startUp(const platform::registry::Registry& registry, const QString& exeFolder) {
  HostTarget = 0;
  if (DetectHostInstallation(registry, exeFolder) < 0) return HostTarget;

  autoMarkKmd = true;
  QString error;
  windowsFolder = platform::folders::specialFolder(platform::folders::SpecialFolder::Windows, registry, &error);
  if (windowsFolder.isEmpty()) problems_ << QStringLiteral("Папка Windows не найдена: %1").arg(error);

  // The base database lies in the host's Steel\Data folder; an installation that keeps it
  // elsewhere names it under DatabaseConnections.
  baseDatabasePath = common::hostpath::resolveCaseInsensitive(host.hostSteelDataFolder + QString::fromLatin1(kBaseDatabaseFile));
  if (!QFileInfo::exists(baseDatabasePath)) {
    const QString named = common::databaseFileOfConnectionText(
        installation::databaseConnectionText(registry, QStringLiteral("MirelBase")));
    if (!named.isEmpty()) baseDatabasePath = common::hostpath::toNative(named);
  }

  Zs56 = std::make_unique<Tzs56>();
  Zs56->Init(host, baseDatabasePath, windowsFolder);
  openHostDatabases();
  openOwnDatabase();

  // The AutoCAD link attaches when the window is built, as it fills the window's drawing
  // choosers (AcadCommands in acad_commands.h).

  settingsList.clear();
  const QString file = settingsFile();
  if (!QFileInfo::exists(common::hostpath::resolveCaseInsensitive(file))) {
    try {
      saveSettingsFile(file.toStdString(), defaultSettings(windowsFolder));
    } catch (const std::exception& e) {
      problems_ << QString::fromUtf8(e.what());
    }
  }
  const SettingsList defaults = defaultSettings(windowsFolder);
  ReadSettings(&defaults, file);

  loadHostLists();
  SpecMarkList.clear();
  return HostTarget;
}

std::unique_ptr<Connection> ProgramState::openConnection(const QString& connectionString, const QString& what) {
  try {
    return std::make_unique<Connection>(connectionString);
  } catch (const DbError& e) {
    problems_ << QStringLiteral("Не удалось открыть %1 %2: %3")
                     .arg(what, platform::db::databasePathFromConnectionString(connectionString), e.reason(platform::db::Language::Russian));
    return nullptr;
  }
}

void ProgramState::openHostDatabases() {
  ADOConProf = openConnection(Zs56->profileConnection(), QStringLiteral("базу профилей"));
  ADOConBase = openConnection(Zs56->baseConnection(), QStringLiteral("базу KelvianSteel"));
  Zs56->setSharedConnections(ADOConBase.get(), ADOConProf.get());
}

bool ProgramState::openOwnDatabase() {
  closeOwnDatabase();
  ADOCmdb = openConnection(Zs56->ownConnection(), QStringLiteral("базу данных программы"));
  if (!ADOCmdb) {
    ownDatabaseFailure = problems_.constLast();
    return false;
  }
  ownDatabaseFailure.clear();
  ownTablesFailure_.clear();
  try {
    Tmdb2 = std::make_unique<Recordset>(*ADOCmdb, tableSelect(*ADOCmdb, QStringLiteral("categs")), QVariantList{},
                                        platform::db::LockType::Optimistic);
    ADOtsp = std::make_unique<Recordset>(*ADOCmdb, tableSelect(*ADOCmdb, QStringLiteral("all_1")));
  } catch (const DbError& e) {
    // Another database in its place: told once, and it is not used as the program's.
    if (e.sqliteCode() == platform::db::kNotProgramsDatabase) {
      closeOwnDatabase();
      problems_ << e.message(platform::db::Language::Russian);
      ownDatabaseFailure = problems_.constLast();
      return false;
    }
    // A file that cannot be read (damaged, held by another program...) is told by the file.
    ownTablesFailure_ = !e.cause().isEmpty() ? e.message(platform::db::Language::Russian)
                                             : QStringLiteral("База данных программы %1 неполна: %2")
                                                   .arg(platform::db::databasePathFromConnectionString(Zs56->ownConnection()),
                                                        e.reason(platform::db::Language::Russian));
    problems_ << ownTablesFailure_;
  }
  return true;
}

const AssemblyIndex* ProgramState::assemblies() {
  if (!ADOtsp) return nullptr;
  if (!assemblies_) assemblies_ = std::make_unique<AssemblyIndex>(*ADOtsp);
  return assemblies_.get();
}

void ProgramState::closeOwnDatabase() {
  Tmdb2.reset();
  assemblies_.reset();
  ADOtsp.reset();
  ADOCmdb.reset();
}

int ProgramState::ReadSettings(const SettingsList* list, const QString& file) {
  const QString existing = file.isEmpty() ? QString() : common::hostpath::resolveCaseInsensitive(file);
  if (!existing.isEmpty() && QFileInfo::exists(existing)) {
    try {
      settingsList = loadSettingsFile(existing.toStdString());
    } catch (const common::FileReadError& e) {
      problems_ << QStringLiteral("Не удалось прочитать файл настроек %1: %2. Программа работает с настройками по умолчанию.")
                       .arg(e.failure().path, e.failure().reasonRu());
      settingsList = list ? *list : SettingsList{};
    }
  } else {
    settingsList = list ? *list : SettingsList{};
  }
  SettingsReadResult read = readSettingValues(settingsList);
  for (const QString& problem : read.problems)
    problems_ << QStringLiteral("Файл настроек %1: %2").arg(file.isEmpty() ? QString::fromLatin1(kSettingsFileName) : file, problem);
  settings = read.values;
  if (Zs56) {
    Zs56->headerTextHeight = settings.fontSize1;
    Zs56->contentTextHeight = settings.fontSize2;
    Zs56->useRoleFlag = settings.useMainPartRole;
    Zs56->sortByNameFlag = settings.sortByName;
    Zs56->sortByKmMarkFlag = settings.sortByKmMark;
  }
  autoMarkKmd = settings.autoKmd;
  writeConfigRow();
  return 0;
}

void ProgramState::writeConfigRow() {
  if (!ADOCmdb) return;
  try {
    const QString table = platform::db::quoteIdentifier(ADOCmdb->requireOwnTable(QStringLiteral("config")));
    const int changed = ADOCmdb->execute(
        QStringLiteral("UPDATE %1 SET prt = ?, plt = ? WHERE rowid = (SELECT min(rowid) FROM %1)").arg(table),
        {settings.prt, settings.plt});
    // An empty table gets its row, as editing an empty data set appends one.
    if (changed == 0)
      ADOCmdb->execute(QStringLiteral("INSERT INTO %1 (prt, plt) VALUES (?, ?)").arg(table), {settings.prt, settings.plt});
  } catch (const DbError& e) {
    // Start-up tells a database it could not read once: this write failed for the same cause.
    if (!ownTablesFailure_.isEmpty() && problems_.contains(ownTablesFailure_)) return;
    problems_ << e.message(platform::db::Language::Russian) + QStringLiteral("; настройки действуют до выхода");
  }
}

void ProgramState::loadHostLists() {
  MaterialKeys.clear();
  MaterialRunNames.clear();
  RoleNames.clear();
  if (!ADOConBase) return;
  if (auto material = Zs56->OpenSharedTable(QStringLiteral("material"), QString::fromLatin1(kSharedBase))) {
    for (material->moveFirst(); !material->eof(); material->moveNext()) {
      MaterialRunNames << material->text(QStringLiteral("RunName"));
      MaterialKeys << material->text(QStringLiteral("key"));
    }
  } else {
    problems_ << QStringLiteral("Не удалось открыть таблицу материалов \"Material\" базы %1").arg(baseDatabasePath);
  }
  if (auto roles = Zs56->OpenSharedTable(QStringLiteral("modelrole"), QString::fromLatin1(kSharedBase))) {
    for (roles->moveFirst(); !roles->eof(); roles->moveNext())
      RoleNames << roles->text(QStringLiteral("key")) + QLatin1Char('=') + roles->text(QStringLiteral("runname"));
  } else {
    problems_ << QStringLiteral("Не удалось открыть таблицу ролей \"ModelRole\" базы %1").arg(baseDatabasePath);
  }
}

}  // namespace tarsel
