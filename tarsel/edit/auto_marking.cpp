// The naming core of auto-marking.
#include "tarsel/edit/auto_marking.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace tarsel {

namespace {

struct Kind {
  QString MarkingRecord::*current;
  QString MarkingRecord::*prefix;
  QString MarkingRecord::*host;
  QString MarkingRecord::*fresh;
  bool MarkingRecord::*assign;
  MarkingSource source;
};

int decimalDigits(int n) { return int(QString::number(std::max(n, 0)).size()); }

QString cut(const QString& name) { return name.left(kMarkNameLength); }

// The first of base, base_1, base_2, ... (cut to the length) that is not taken; the suffix is
// kept inside the length.
QString freeSuffixed(const QString& base, const QSet<QString>& taken) {
  QString name = cut(base);
  for (int n = 1; taken.contains(name); ++n) {
    const QString suffix = QStringLiteral("_%1").arg(n);
    name = base.left(kMarkNameLength - int(suffix.size())) + suffix;
  }
  return name;
}

void nameKind(std::vector<MarkingRecord>& records, const Kind& k, int fixedDigits) {
  if (k.source == MarkingSource::Off) return;
  // Names that stay: every current name of a record that is not renamed.
  QSet<QString> taken;
  QHash<QString, int> counts, counters;
  for (const MarkingRecord& r : records) {
    if (!(r.*k.assign) && !(r.*k.current).isEmpty()) taken.insert(r.*k.current);
    if (!(r.*k.prefix).isEmpty()) ++counts[r.*k.prefix];
  }
  for (MarkingRecord& r : records) {
    if (!(r.*k.assign)) continue;
    QString name;
    if (!(r.*k.host).isEmpty()) {
      name = freeSuffixed(r.*k.host, taken);
    } else if (!(r.*k.prefix).isEmpty()) {
      const QString& prefix = r.*k.prefix;
      const int digits = fixedDigits > 0 ? fixedDigits : decimalDigits(counts.value(prefix));
      int& counter = counters[prefix];
      for (int tries = 0;; ++tries) {
        if (tries > 1000000) throw std::runtime_error("Нет свободного названия марки для префикса " + prefix.toStdString());
        name = cut(prefix + QStringLiteral("%1").arg(++counter, digits, 10, QLatin1Char('0')));
        if (!taken.contains(name)) break;
      }
    }
    r.*k.fresh = name;
    if (!name.isEmpty()) taken.insert(name);
  }
}

}  // namespace

int digitsOfFormat(const QString& format) {
  if (format == QStringLiteral("авто")) return 0;
  return std::clamp(int(format.size()) - 1, 1, 5);
}

QString MakeUniqueMarkName(int mode, const QString& base, const std::vector<MarkingRecord>& records, int first, int last) {
  const bool kmd = mode == 1 || mode == 11;
  const auto holds = [&](const QString& name) {
    for (int i = std::max(first, 0); i <= last && i < int(records.size()); ++i)
      if ((kmd ? records[size_t(i)].kmdName : records[size_t(i)].kmName) == name) return true;
    return false;
  };
  if (mode == 11 || mode == 12) return holds(base) ? QString() : base;
  QString name = base;
  for (int n = 1; holds(name); ++n) name = base + QStringLiteral("_%1").arg(n);
  return name;
}

void nameMarks(std::vector<MarkingRecord>& records, const MarkingOptions& options) {
  for (MarkingRecord& r : records) {
    r.assignKmd = !options.keep || r.kmdName.isEmpty();
    r.assignKm = !options.keep || r.kmName.isEmpty();
    r.newKmd.clear();
    r.newKm.clear();
  }
  nameKind(records, {&MarkingRecord::kmdName, &MarkingRecord::kmdPrefix, &MarkingRecord::kmdHost, &MarkingRecord::newKmd,
                     &MarkingRecord::assignKmd, options.kmd},
           options.digits);
  nameKind(records, {&MarkingRecord::kmName, &MarkingRecord::kmPrefix, &MarkingRecord::kmHost, &MarkingRecord::newKm,
                     &MarkingRecord::assignKm, options.km},
           options.digits);
}

}  // namespace tarsel
