// Reading and writing prompt and caption rows.
#include "zelmo/prompts/prompt_table.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <QRegularExpression>

namespace zelmo::prompts {
namespace {

using platform::db::Connection;
using platform::db::quoteIdentifier;

// An empty text is stored as a single blank, so after add() or update() the field reads back from
// rows() as " " and no longer counts as empty in findText().
QString blankIfEmpty(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

}  // namespace

// Compares names without regard to case and keeps the order of what is left: "ERRORNUMBER",
// "Hint", "note" gives just "Hint".
QStringList furtherColumns(const QStringList& columns) {
  QStringList further = columns;
  for (const char* known : {"ErrorClass", "ErrorType", "ErrorNumber", "ErrorText", "Note"}) {
    for (qsizetype i = 0; i < further.size(); ++i)
      if (further[i].compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
        further.removeAt(i);
        break;
      }
  }
  return further;
}

// rows() reads this query by position, so the first three columns and the start of the further
// ones at index 3 must stay as they are. Type and class come last so that they shift nothing.
QString buildQuery(const QString& kind, const QStringList& further) {
  QString query = QStringLiteral("select ErrorNumber,ErrorText,Note");
  for (const QString& column : further) query += QLatin1Char(',') + quoteIdentifier(column);
  query += QStringLiteral(",ErrorType,ErrorClass");
  const bool prompts = kind.isEmpty() || kind == QLatin1String("P");
  // The arg() call binds to this literal alone, before the +, so a column name holding "%1" is
  // left untouched.
  return query + QStringLiteral(" from ErrorMessages where ErrorClass='%1' and ErrorType='PRP' order by ErrorNumber")
                     .arg(prompts ? QStringLiteral("GUI") : QStringLiteral("UPS"));
}

// A negative position starts at the first row, and one past the end gives -1. To find the next
// match, pass the last index plus one.
int findNumber(const QList<PromptRecord>& rows, qint64 number, int position) {
  for (int i = std::max(position, 0); i < rows.size(); ++i)
    if (rows[i].number == number) return i;
  return -1;
}

int findText(const QList<PromptRecord>& rows, const QString& text, int position) {
  // The check for an empty field matters when the searched text is itself empty, since an empty
  // string contains an empty string.
  const auto matches = [&](const QString& field) { return !field.isEmpty() && field.contains(text, Qt::CaseInsensitive); };
  for (int i = std::max(position, 0); i < rows.size(); ++i) {
    const PromptRecord& r = rows[i];
    if (matches(r.text) || matches(r.note) || std::any_of(r.further.begin(), r.further.end(), matches)) return i;
  }
  return -1;
}

bool isPlainNumber(const QString& typed) {
  // At most ten digits, which always fit a qint64. " 42 " and "-7" pass, while "007", "+7" and
  // "1.5" do not.
  static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,9})$"));
  return plain.match(typed.trimmed()).hasMatch();
}

PromptTable::PromptTable(QString controlStructureConnection, QString kind)
    : connection_(std::move(controlStructureConnection)), kind_(std::move(kind)) {
  Connection db(connection_);
  // The columns are read once, here. Later queries and writes use this list, and each record's
  // further texts are matched to it by index.
  further_ = furtherColumns(db.columnNames(db.requireTable(QStringLiteral("ErrorMessages"))));
}

// Makes the same choice as buildQuery(). The two must stay in step, or writes would go to another
// class than the one rows() lists.
QString PromptTable::errorClass() const {
  return kind_.isEmpty() || kind_ == QLatin1String("P") ? QStringLiteral("GUI") : QStringLiteral("UPS");
}

QList<PromptRecord> PromptTable::rows() const {
  Connection db(connection_);
  platform::db::Reader rows(db, buildQuery(kind_, further_));
  QList<PromptRecord> out;
  while (rows.next()) {
    PromptRecord r{rows.integer(0), rows.text(1), rows.text(2), {}};
    // With two further columns these are the fields 3 and 4. Type and class follow at 5 and 6 and
    // are not read.
    for (int i = 0; i < further_.size(); ++i) r.further.append(rows.text(3 + i));
    out.append(r);
  }
  return out;
}

QString PromptTable::textOf(qint64 number) const {
  Connection db(connection_);
  return db.scalar(QStringLiteral("SELECT ErrorText FROM ErrorMessages WHERE ErrorNumber = ? AND ErrorClass = ? AND ErrorType = 'PRP'"),
                   {number, errorClass()})
      .toString();
}

void PromptTable::add(const PromptRecord& record) {
  Connection db(connection_);
  // The number has to be free only within this class and type, so a prompt and a caption may pass
  // this check with the same number.
  if (db.scalar(QStringLiteral("SELECT count(*) FROM ErrorMessages WHERE ErrorNumber = ? AND ErrorClass = ? AND ErrorType = 'PRP'"),
                {record.number, errorClass()}).toInt() > 0)
    throw Error(QStringLiteral("number %1 exists already").arg(record.number), true);
  QStringList columns{"ErrorClass", "ErrorType", "ErrorNumber", "ErrorText", "Note"};
  QVariantList values{errorClass(), QStringLiteral("PRP"), record.number, blankIfEmpty(record.text), blankIfEmpty(record.note)};
  // Names and values grow together, as each mark is bound by position. A record with fewer texts
  // than columns gives an empty value(i), which is stored as a blank.
  for (int i = 0; i < further_.size(); ++i) {
    columns.append(further_[i]);
    values.append(blankIfEmpty(record.further.value(i)));
  }
  QStringList quoted, marks;
  for (const QString& c : columns) quoted.append(quoteIdentifier(c)), marks.append(QStringLiteral("?"));
  try {
    db.execute(QStringLiteral("INSERT INTO ErrorMessages (%1) VALUES (%2)").arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), values);
  } catch (const platform::db::DbError& e) {
    // The low byte of an extended SQLite code is its primary code: 2067 (unique) is 8 * 256 + 19,
    // so it counts as a constraint too.
    throw Error(e.message(), (e.sqliteCode() & 0xff) == 19 /* constraint */);
  }
}

void PromptTable::update(const PromptRecord& record) {
  Connection db(connection_);
  QString sets = QStringLiteral("ErrorText = ?, Note = ?");
  QVariantList values{blankIfEmpty(record.text), blankIfEmpty(record.note)};
  for (int i = 0; i < further_.size(); ++i) {
    sets += QStringLiteral(", %1 = ?").arg(quoteIdentifier(further_[i]));
    values.append(blankIfEmpty(record.further.value(i)));
  }
  // Number and class come last because their marks stand in the WHERE clause, after those of SET.
  values << record.number << errorClass();
  try {
    // No row changed means the number is gone. That Error is not a DbError, so it passes the catch
    // below and reaches the caller.
    if (db.execute(QStringLiteral("UPDATE ErrorMessages SET %1 WHERE ErrorNumber = ? AND ErrorClass = ? AND ErrorType = 'PRP'").arg(sets), values) == 0)
      throw Error(QStringLiteral("number %1 is no longer in the table").arg(record.number), false);
  } catch (const platform::db::DbError& e) {
    throw Error(e.message(), false);
  }
}

}  // namespace zelmo::prompts
