// Failures of an import grouped by reason, and the stop of an import, for one message box.
#include "zelmo/exchange/import_report.h"

#include <QList>
#include <algorithm>

namespace zelmo::exchange {
namespace {

constexpr int kNamesPerReason = 5;
constexpr int kReasonsShown = 8;
constexpr int kLongestName = 60;

struct Reason {
  QString why;
  QStringList items;  // those named in their failure
  qsizetype failures = 0;
};

// An item name short enough for one line of the box.
QString shortName(const QString& item) {
  return item.size() <= kLongestName ? item : item.left(kLongestName - 1) + QChar(0x2026);
}

}  // namespace

QString importFailureReport(const QStringList& failures) {
  if (failures.isEmpty()) return {};
  QList<Reason> reasons;
  for (const QString& failure : failures) {
    const qsizetype colon = failure.indexOf(QLatin1String(": "));
    const QString item = colon < 0 ? QString() : failure.left(colon);
    // Each reason is a sentence of its own: lines of others, or a paragraph, follow it.
    const QString why = withFullStop(colon < 0 ? failure : failure.mid(colon + 2));
    auto reason = std::find_if(reasons.begin(), reasons.end(), [&](const Reason& r) { return r.why == why; });
    if (reason == reasons.end()) reason = reasons.insert(reasons.end(), Reason{why, {}, 0});
    if (!item.isEmpty()) reason->items.append(item);
    ++reason->failures;
  }
  // Said alike of an item that would replace one already there and of one that replaces
  // nothing: of neither was anything stored.
  QStringList lines{
      failures.size() == 1
          ? QStringLiteral("1 item was not imported; nothing was stored for it:")
          : QStringLiteral("%1 items were not imported; nothing was stored for them:").arg(failures.size())};
  qsizetype counted = 0;
  for (qsizetype r = 0; r < reasons.size() && r < kReasonsShown; ++r) {
    const Reason& reason = reasons[r];
    QStringList names;
    for (qsizetype i = 0; i < reason.items.size() && i < kNamesPerReason; ++i) names.append(shortName(reason.items[i]));
    QString who = names.join(QStringLiteral(", "));
    if (reason.items.size() > kNamesPerReason) who += QStringLiteral(" and %1 more").arg(reason.items.size() - kNamesPerReason);
    lines.append(who.isEmpty() ? reason.why : who + QStringLiteral(": ") + reason.why);
    counted += reason.failures;
  }
  if (reasons.size() > kReasonsShown)
    lines.append(QStringLiteral("%1 more for %2 other reasons.").arg(failures.size() - counted).arg(reasons.size() - kReasonsShown));
  return lines.join(QStringLiteral("\r\n"));
}

QString importStoppedReport(const QString& refusal) {
  return QStringLiteral("The import stopped: %1\r\nNothing from there on was imported: of the tables, dialog texts, "
                        "categories and rules (imported in this order), those after it were left as they were.")
      .arg(withFullStop(refusal));
}

QString withFullStop(const QString& cause) { return cause.endsWith(QLatin1Char('.')) ? cause : cause + QLatin1Char('.'); }

}  // namespace zelmo::exchange
