// The common box for database failures, worded from the message table.
#pragma once

#include <QString>

namespace zelmo::shell {

// What happens after a database failure, as the box tells the user (kinds 1 to 8).
enum class DbErrorConsequence : int {
  None = 0,
  CheckSource = 1,
  SetFalse = 2,
  BrowserEnded = 3,
  ViewNotShown = 4,
  PrompterEnded = 5,
  RecordNotSaved = 6,
  RecordsNotShown = 7,
  CheckNotOk = 8,
};

// "DB : name", "TA : table" (when given), the driver's description after its second "]",
// then the consequence.
QString dbErrorText(const QString& database, const QString& table, DbErrorConsequence kind,
                    const QString& errorDescription);

// Shows that text with the error icon, titled "Database" (message 48). The caller decides
// what happens next.
void showDbError(const QString& database, const QString& table, DbErrorConsequence kind,
                 const QString& errorDescription);

}  // namespace zelmo::shell
