// Filling the message and caption tables from ErrorMessages rows over the built-in texts.
#include "zelmo/shell/text_tables.h"

#include "platform/db/db.h"

#include <QHash>

namespace zelmo::shell {

namespace {

QString lookup(const std::vector<TextDefault>& defaults, int n) {
  for (const TextDefault& d : defaults)
    if (d.number == n) return QString::fromUtf16(d.text);
  return {};
}

void fillTable(QList<QString>& table, int size, const QString& type, const std::vector<TextDefault>& defaults,
               const QHash<std::pair<QString, int>, const ErrorMessageRow*>& first) {
  table = QList<QString>(size);
  for (const TextDefault& d : defaults) {
    const ErrorMessageRow* row = first.value({type, d.number}, nullptr);
    table[d.number - 1] = row ? row->text : QString::fromUtf16(d.text);
  }
}

}  // namespace

TextTables::TextTables() { fill({}); }

void TextTables::fill(const QList<ErrorMessageRow>& rows) {
  QHash<std::pair<QString, int>, const ErrorMessageRow*> first;
  for (const ErrorMessageRow& row : rows)
    if (!row.textIsNull && !first.contains({row.type, row.number})) first.insert({row.type, row.number}, &row);
  fillTable(messages_, kMessageCount, QStringLiteral("MSG"), defaultMessageTexts(), first);
  fillTable(captions_, kCaptionCount, QStringLiteral("CAP"), defaultCaptionTexts(), first);
}

QString TextTables::message(int n) const { return n >= 1 && n <= messages_.size() ? messages_[n - 1] : QString(); }
QString TextTables::caption(int n) const { return n >= 1 && n <= captions_.size() ? captions_[n - 1] : QString(); }
QString TextTables::defaultMessage(int n) { return lookup(defaultMessageTexts(), n); }
QString TextTables::defaultCaption(int n) { return lookup(defaultCaptionTexts(), n); }

TextTables& mutableTexts() {
  static TextTables tables;
  return tables;
}
const TextTables& texts() { return mutableTexts(); }

QList<ErrorMessageRow> readErrorMessageRows(const QString& connectionString) {
  platform::db::Connection connection(connectionString);
  // Only the program's own class is read; the table also holds every prompt of the rule base.
  platform::db::Recordset rs(connection,
                             "select ErrorClass,ErrorType,ErrorNumber,ErrorText from ErrorMessages where ErrorClass = ?",
                             {QStringLiteral("Zelmo")});
  QList<ErrorMessageRow> rows;
  for (; !rs.eof(); rs.moveNext()) {
    if (rs.text("ErrorClass") != u"Zelmo") continue;  // the class counts in its exact case
    const QVariant text = rs.value("ErrorText");
    bool ok = false;
    const int number = rs.value("ErrorNumber").toInt(&ok);
    if (!ok) continue;
    rows.append({rs.text("ErrorType"), number, text.toString(), text.isNull()});
  }
  return rows;
}

QString textLoadFailureText() {
  return TextTables::defaultMessage(48) + u' ' + TextTables::defaultMessage(53) + u' ' +
         TextTables::defaultMessage(50) + QStringLiteral("\r\n") + TextTables::defaultMessage(110);
}

}  // namespace zelmo::shell
