// Reading the declared text lengths from the table's schema.
#include "tarsel/model/text_limits.h"

#include "platform/db/db.h"

#include <QRegularExpression>

namespace tarsel {

int declaredTextLength(const QString& declaredType) {
  static const QRegularExpression kSized(QStringLiteral(R"(CHAR\w*\s*\(\s*(\d+)\s*\))"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = kSized.match(declaredType);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QHash<QString, int> declaredTextLengths(platform::db::Connection& db, const QString& table) {
  QHash<QString, int> lengths;
  platform::db::Recordset columns(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {db.requireTable(table)});
  for (; !columns.eof(); columns.moveNext())
    if (const int length = declaredTextLength(columns.text(QStringLiteral("type"))); length > 0)
      lengths.insert(columns.text(QStringLiteral("name")).toUpper(), length);
  return lengths;
}

QString overlongTextMessage(const QString& caption, int limit, const QString& text) {
  return QStringLiteral("Поле \"%1\" вмещает не более %2 символов, а в значении \"%3\" их %4.")
      .arg(caption)
      .arg(limit)
      .arg(text)
      .arg(text.size());
}

}  // namespace tarsel
