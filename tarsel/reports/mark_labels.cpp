// Mark labels: the count prefix and the copy suffix around a mark.
#include "tarsel/reports/mark_labels.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <QRegularExpression>

#include <optional>

namespace tarsel::reports {
namespace {

// The count before the first "x", when that text is a whole number.
std::optional<int> countPrefix(const QString& label, qsizetype* x = nullptr) {
  const qsizetype at = label.indexOf(QLatin1Char('x'));
  if (at < 0) return std::nullopt;
  bool ok = false;
  const int n = label.left(at).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  if (x) *x = at;
  return n;
}

}  // namespace

bool isNumberLabel(const QString& label) {
  bool ok = false;
  label.trimmed().toInt(&ok);
  return ok;
}

QString markOfLabel(const QString& label) {
  static const QRegularExpression copySuffix(QStringLiteral("\\s+\\(\\d+\\)$"));
  QString mark = label.trimmed();
  qsizetype x = -1;
  if (countPrefix(mark, &x)) mark = mark.mid(x + 1).trimmed();
  mark.remove(copySuffix);
  return mark.trimmed();
}

int labelCount(const QString& label) { return countPrefix(label).value_or(1); }

int LabelCount(const QStringList& labels, const QString& mark) {
  int sum = 0;
  for (const QString& label : labels)
    if (markOfLabel(label) == mark) sum += labelCount(label);
  return sum;
}

int FindInList(const QStringList& labels, const QString& mark) {
  for (int i = 0; i < labels.size(); ++i)
    if (markOfLabel(labels[i]) == mark) return i;
  return -1;
}

QStringList drawingLabels(const AcadApplication& app, platform::db::Connection& own, int mode) {
  // Emptied first: a send that fails must not leave the labels of an earlier drawing.
  own.execute(QStringLiteral("DELETE FROM dwgmarks"));
  TrySendCommandToActiveDrawing(app, QStringLiteral("GetLabels %1").arg(mode));
  platform::db::Reader rows(own, QStringLiteral("SELECT name FROM dwgmarks ORDER BY rowid"));
  QStringList labels;
  while (rows.next()) labels << rows.text(0);
  return labels;
}

}  // namespace tarsel::reports
