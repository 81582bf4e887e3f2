// The host's database management tool, started on a data source from the Browser menu; a
// second start closes the instance this program started before, through its process object.
#pragma once

#include "platform/registry/registry.h"
#include "platform/settings/settings.h"

#include <QObject>
#include <QPointer>

class QProcess;

namespace zelmo::shell {

// The tool's program: the host's data folder and "ZorvaSteel\DT\Dravik.exe", in native form.
QString databaseToolCommand(const platform::registry::Registry& registry);

class DatabaseTool : public QObject {
  Q_OBJECT
 public:
  DatabaseTool(const platform::registry::Registry& registry, platform::settings::SettingsStore& settings,
               QObject* parent = nullptr);
  ~DatabaseTool() override;

  // Writes the tool's settings for the database file, closes the instance started before and
  // starts the tool. A missing program gives its message box.
  void open(const QString& databaseFile);
  bool running() const;

 private:
  const platform::registry::Registry& registry_;
  platform::settings::SettingsStore& settings_;
  void closeRunning();

  QPointer<QProcess> process_;
};

}  // namespace zelmo::shell
