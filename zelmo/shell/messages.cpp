// Wording and showing the database-failure box.
#include "zelmo/shell/messages.h"

#include "platform/ui/ui_services.h"
#include "zelmo/shell/text_tables.h"

namespace zelmo::shell {

QString dbErrorText(const QString& database, const QString& table, DbErrorConsequence kind,
                    const QString& errorDescription) {
  QString driver = errorDescription;
  const qsizetype first = driver.indexOf(u']');
  const qsizetype second = first < 0 ? -1 : driver.indexOf(u']', first + 1);
  if (second >= 0) driver = driver.mid(second + 1);
  driver = driver.trimmed();

  QString text = "DB : " + database + "\r\n";
  if (!table.isEmpty()) text += "TA : " + table + "\r\n";
  text += driver + "\r\n\r\n";
  const int k = static_cast<int>(kind);
  if (kind == DbErrorConsequence::CheckSource)
    text += msgText(54) + "\r\n" + msgText(55) + ' ' + database + " !";
  else if (k >= 2 && k <= 8)
    text += msgText(54 + k);
  return text;
}

void showDbError(const QString& database, const QString& table, DbErrorConsequence kind,
                 const QString& errorDescription) {
  platform::ui::current().messageBox(dbErrorText(database, table, kind, errorDescription), msgText(48),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
}

}  // namespace zelmo::shell
