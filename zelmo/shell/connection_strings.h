// The connection-string service: the connection string of a host database by its logical
// name, for every database operation of Zelmo.
#pragma once

#include "zelmo/shell/connection_string_provider.h"

#include <QString>
#include <memory>

namespace zelmo::shell {

class ConnectionStringService {
 public:
  explicit ConnectionStringService(const platform::registry::Registry& registry);

  // Creates and initialises the component and reads the function library's connection
  // string ("MirelZelmo" under the database connections). Throws when the component fails.
  void open();

  // By logical name, compared exactly: the component's answer for the host databases, the
  // registry value for "MirelZelmo" (empty when it is missing), the empty text otherwise.
  QString get(const QString& name) const;

  // Index handed to the component for a logical name; -1 when the name is not one of them.
  static int indexOf(const QString& name);

 private:
  const platform::registry::Registry& registry_;
  std::unique_ptr<ConnectionStringProvider> provider_;
  QString ownConnectionString_;
};

}  // namespace zelmo::shell
