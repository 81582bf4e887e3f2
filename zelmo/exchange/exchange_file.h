// The rule exchange file: an SQLite database with the rule tables, the table map and copied
// data tables (its layout is written down in FORMAT.md beside this file). The pieces here
// are shared by export and import.
#pragma once

#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <QString>
#include <functional>

namespace zelmo::exchange {

inline const QString kTableMap = QStringLiteral("PozitionOfExpTable");
// Field properties that SQLite has no place for (column widths, hidden columns, captions):
// one row per table, field and property.
inline const QString kFieldProperties = QStringLiteral("FieldProperties");

// The stored form of rule texts: one letter of every " fAA" and then of every " fCC" is
// dropped (a token at the start counts, one after a tab or line break does not). An empty
// text is stored as Null (a null QString).
QString convertFunctionNames(const QString& text);

// Copies a table's definition from one database to another under a new name: columns with
// their declared types and sizes, the primary key, indexes with their sort directions and
// uniqueness, and the table's field properties. Counter columns arrive as plain integers.
// The caller holds the target's transaction; DbError when the source table is absent or the
// target has a table of that name already.
void writeTableDefinition(platform::db::Connection& source, platform::db::Connection& target,
                          const QString& sourceTable, const QString& targetTable);

// Appends every row of a source table (optionally only the rows keep() accepts) to the
// target table of the same or another name, each column written to the column of the same
// name. Returns the number of rows written. The caller holds the target's transaction.
int copyRows(platform::db::Connection& source, const QString& sourceTable,
             platform::db::Connection& target, const QString& targetTable,
             const std::function<bool(const platform::db::Reader&)>& keep = {});

// The longest text or blob that reading an exchange file yields, in bytes: far more than any
// rule part or table cell holds.
inline constexpr int kLongestValue = 1 << 20;

// Opens an exchange file to read from, as the outside input it is. It holds stored tables only:
// a file with a view, a virtual table, a column computed as it is read (generated, hidden or
// with a default value) or damage is refused (DbError saying so), for any of them can make a
// small file read as a vast one, or compute without end. Triggers are never run (nothing writes
// to the file) and never copied. What is read through the connection is stopped (DbError with
// SQLITE_INTERRUPT) once it has taken far more work than a file of that size can need, so that
// no file keeps the program busy for good, and no value longer than kLongestValue is read
// (DbError, valueTooLong()).
platform::db::Connection openExchangeFile(const QString& path);

// Why reading an exchange file (or a table of it) failed, as a sentence for the user: the
// bounds of openExchangeFile in words, any other failure by its reason (DbError::reason).
QString readFailure(const platform::db::DbError& e);

// Why an item of an import (a table, a text, a rule) failed, where it may be any of the files
// an import reads and writes: a failure that lies in a file (DbError::cause) with that file's
// name, any other as readFailure gives it.
QString itemFailure(const platform::db::DbError& e);

// Creates the table map (NameTable, ODBCTable).
void createTableMapTable(platform::db::Connection& target);

}  // namespace zelmo::exchange
