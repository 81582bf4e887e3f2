// Conversion of Windows file-dialog filters to Qt name filters.
#include "platform/ui/file_filter.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform::ui {

QString toQtFilter(const QString& filter) {
  if (!filter.contains(QLatin1Char('|'))) return filter;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Qt filters by the last parenthesised group of an entry, so that group must hold the patterns.
  static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    if (patterns.isEmpty()) continue;
    QString description = parts.at(i).trimmed();
    description.remove(trailingGroup);
    if (description.isEmpty()) description = patterns.join(QLatin1Char(' '));
    entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
  }
  return entries.join(QStringLiteral(";;"));
}

}  // namespace platform::ui
