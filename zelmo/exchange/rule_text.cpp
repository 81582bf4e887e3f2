// The line form of rules that import compares and hands between its steps.
#include "zelmo/exchange/rule_text.h"

#include "zelmo/language/token_rows.h"

namespace zelmo::exchange {
namespace {

namespace fmt = language::formating;

QString marker(const QString& partName) { return QStringLiteral("--part %1--").arg(partName); }
bool isMarker(const QString& line) { return line.startsWith(QLatin1String("--PART "), Qt::CaseInsensitive); }

}  // namespace

void appendPart(RuleText& lines, const QString& partName, const QString& text) {
  lines.append(marker(partName));
  QString flat = text;
  for (language::TokenRow row : fmt::splitPart(fmt::lineBreaksToBlanks(flat).trimmed(), partName, true)) {
    QString line = row.join(QLatin1Char(' '));
    line = fmt::lineBreaksToBlanks(line).trimmed();
    if (!line.isEmpty()) lines.append(line);
  }
}

RuleText ruleText(const std::array<QString, 10>& parts, bool subRule) {
  RuleText lines;
  for (int i = 0; i < 10; ++i) {
    if (subRule && i > 0)
      lines.append(marker(language::kPartNames[i]));
    else
      appendPart(lines, language::kPartNames[i], parts[static_cast<size_t>(i)]);
  }
  return lines;
}

QString partText(const RuleText& lines, const QString& partName) {
  const QString wanted = marker(partName);
  QString text;
  bool inside = false;
  for (const QString& line : lines) {
    if (isMarker(line)) {
      inside = line.compare(wanted, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (inside) text += line + QLatin1Char(' ');
  }
  return text;
}

std::array<QString, 10> partTexts(const RuleText& lines) {
  static const std::array<QString, 10> markers = [] {
    std::array<QString, 10> all;
    for (size_t i = 0; i < all.size(); ++i) all[i] = marker(language::kPartNames[static_cast<qsizetype>(i)]);
    return all;
  }();
  std::array<QString, 10> texts;
  QString* inside = nullptr;
  for (const QString& line : lines) {
    if (isMarker(line)) {
      inside = nullptr;
      for (size_t i = 0; i < texts.size(); ++i)
        if (line.compare(markers[i], Qt::CaseInsensitive) == 0) inside = &texts[i];
      continue;
    }
    if (inside) *inside += line + QLatin1Char(' ');
  }
  return texts;
}

bool sameRule(const RuleText& a, const RuleText& b) {
  for (const QString& part : language::kPartNames)
    if (partText(a, part) != partText(b, part)) return false;
  return true;
}

}  // namespace zelmo::exchange
