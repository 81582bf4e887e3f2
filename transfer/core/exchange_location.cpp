// The exchange file's place, from the host installation's registry values.
#include "transfer/core/exchange_location.h"

#include "common/host_installation.h"
#include "common/hostpath.h"
#include "platform/registry/registry.h"
#include "transfer/core/exchange_file.h"

namespace transfer {

std::optional<QString> exchangeFilePath(const platform::registry::Registry& registry, int target, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  const bool predecessor = target == common::kTargetPredecessor;
  const QString key = predecessor ? QString::fromLatin1(common::kPredecessorKey) : common::environmentKey(target);
  if (key.isEmpty()) return fail(QStringLiteral("Неизвестный код версии: %1").arg(target));
  const char* valueName = predecessor ? common::kPredecessorRootValue : common::kDataPathValue;
  const auto folder = registry.getString(platform::registry::Hive::LocalMachine, key.toStdString(), valueName);
  if (!folder || folder->empty())
    return fail(QStringLiteral("Не найдена папка установки: нет значения \"%1\" в разделе реестра \"HKEY_LOCAL_MACHINE%2\"")
                    .arg(QLatin1String(valueName), key));
  const QString support = predecessor ? QStringLiteral("Tavrina\\Bin\\Support\\") : QStringLiteral("Tavrina\\Support\\");
  const QString path =
      common::hostpath::join(QString::fromStdString(*folder), support + QLatin1String(kExchangeFileName));
  if (path.size() > kMaxExchangePathLength)
    return fail(QStringLiteral("Путь к обменному файлу длиннее %1 символов: %2").arg(kMaxExchangePathLength).arg(path));
  return path;
}

}  // namespace transfer
