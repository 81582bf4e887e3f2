// The longest texts the columns of an own table hold, as their declared types say
// ("VARCHAR(30)"): the host's database refuses a longer text, so an edit is checked against
// them before anything is written.
#pragma once

#include <QHash>
#include <QString>

namespace platform::db {
class Connection;
}

namespace tarsel {

// The length a declared type gives its texts ("VARCHAR(30)" → 30); 0 when it gives none.
int declaredTextLength(const QString& declaredType);

// The text columns of `table` that declare a length: upper-cased column name → characters.
QHash<QString, int> declaredTextLengths(platform::db::Connection& db, const QString& table);

// What refuses a text longer than its column holds: the field by its caption, its limit, and the
// text with its length.
QString overlongTextMessage(const QString& caption, int limit, const QString& text);

}  // namespace tarsel
