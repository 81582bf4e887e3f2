// Starting and replacing the database management tool.
#include "zelmo/shell/database_tool.h"

#include "common/host_installation.h"
#include "common/hostpath.h"
#include "platform/ui/ui_services.h"

#include <QFileInfo>
#include <QProcess>

namespace zelmo::shell {

QString databaseToolCommand(const platform::registry::Registry& registry) {
  using platform::registry::Hive;
  const auto dataPath =
      registry.getString(Hive::LocalMachine, common::environmentKey(common::kTarget2010).toStdString(), common::kDataPathValue);
  const QString folder = QString::fromStdString(dataPath.value_or(std::string())).trimmed();
  return common::hostpath::resolveCaseInsensitive(
      common::hostpath::ensureTrailingSeparator(folder) + "ZorvaSteel\\DT\\Dravik.exe");
}

DatabaseTool::DatabaseTool(const platform::registry::Registry& registry, platform::settings::SettingsStore& settings,
                           QObject* parent)
    : QObject(parent), registry_(registry), settings_(settings) {}

// The instance this program started ends with it, asked to close as its window would be.
DatabaseTool::~DatabaseTool() { closeRunning(); }

void DatabaseTool::closeRunning() {
  if (!running()) return;
  process_->terminate();
  if (!process_->waitForFinished(3000)) process_->kill();
  process_->waitForFinished(1000);
}

bool DatabaseTool::running() const { return process_ && process_->state() != QProcess::NotRunning; }

void DatabaseTool::open(const QString& databaseFile) {
  settings_.saveSetting("Dravik", "Position", "LastDB", databaseFile);
  settings_.saveSetting("Dravik", "Position", "LastStart", "Db");
  const QString command = databaseToolCommand(registry_);
  closeRunning();
  if (!QFileInfo(command).isFile()) {
    platform::ui::current().messageBox("I cannot to find file '" + command + "'", QString(), platform::ui::Buttons::Ok,
                                       platform::ui::Icon::None);
    return;
  }
  // A tool that ends frees its process object, and process_ then reads null.
  auto* process = new QProcess(this);
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start(command, {});
  if (!process->waitForStarted(5000)) {
    const QString error = process->errorString();
    delete process;
    platform::ui::current().messageBox("I cannot start '" + command + "': " + error, QString(),
                                       platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
    return;
  }
  process_ = process;
}

}  // namespace zelmo::shell
