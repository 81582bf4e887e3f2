// The line form of rules that import compares and hands between its steps.
#include "zelmo/exchange/rule_text.h"

#include "zelmo/language/token_rows.h"

#include <algorithm>

namespace zelmo::exchange {
namespace {

namespace fmt = language::formating;

QString markerText(const QString& partName) { return QStringLiteral("--part %1--").arg(partName); }

// The marker lines of the ten parts, made once.
const std::array<QString, 10>& partMarkers() {
  static const std::array<QString, 10> markers = [] {
    std::array<QString, 10> all;
    for (size_t i = 0; i < all.size(); ++i) all[i] = markerText(language::kPartNames[static_cast<qsizetype>(i)]);
    return all;
  }();
  return markers;
}

QString marker(const QString& partName) {
  const qsizetype known = language::kPartNames.indexOf(partName);
  return known < 0 ? markerText(partName) : partMarkers()[static_cast<size_t>(known)];
}

// The cheap test first: most lines are statements, which never start with a dash.
bool isMarker(const QString& line) {
  return line.startsWith(u'-') && line.startsWith(QLatin1String("--PART "), Qt::CaseInsensitive);
}

}  // namespace

namespace {

// Appends a part's marker and statement lines; joined (when given) gets the statements joined
// by one blank, as the rule database keeps the part. True when a statement reads like a marker.
bool appendPartLines(RuleText& lines, const QString& partName, const QString& text, QString* joined) {
  lines.append(marker(partName));
  // Each row's tokens joined by one blank, straight from the spans of the normalised text: no
  // line breaks are left in it, so only the ends need trimming.
  QString flat;
  bool markerLike = false;
  for (const QList<language::TokenSpan>& row : fmt::splitFlatPartIntoSpans(text, partName, flat)) {
    qsizetype length = row.size();
    for (const language::TokenSpan& token : row) length += token.length;
    QString line;
    line.reserve(length);
    for (const language::TokenSpan& token : row) {
      if (&token != &row.front()) line += QLatin1Char(' ');
      line += QStringView(flat).mid(token.start, token.length);
    }
    line = std::move(line).trimmed();
    if (line.isEmpty()) continue;
    if (joined) {
      if (joined->isEmpty()) joined->reserve(flat.size());  // the joined statements are no longer
      else *joined += QLatin1Char(' ');
      *joined += line;
    }
    markerLike = markerLike || isMarker(line);
    lines.append(std::move(line));
  }
  return markerLike;
}

}  // namespace

void appendPart(RuleText& lines, const QString& partName, const QString& text) { appendPartLines(lines, partName, text, nullptr); }

namespace {

// Appends the parts from the given one on; a sub-rule's parts after P as bare markers. True
// when a statement reads like a marker.
bool appendParts(RuleText& lines, const std::array<QString, 10>& parts, int from, bool subRule,
                 std::array<QString, 10>* joined = nullptr) {
  bool markerLike = false;
  for (int i = from; i < 10; ++i) {
    if (subRule && i > 0)
      lines.append(marker(language::kPartNames[i]));
    else
      markerLike = appendPartLines(lines, language::kPartNames[i], parts[static_cast<size_t>(i)],
                                   joined ? &(*joined)[static_cast<size_t>(i)] : nullptr) || markerLike;
  }
  return markerLike;
}

}  // namespace

RuleText ruleText(const std::array<QString, 10>& parts, bool subRule) {
  RuleText lines;
  appendParts(lines, parts, 0, subRule);
  return lines;
}

RuleText exchangeRuleText(const std::array<QString, 10>& parts, bool& subRule) {
  std::array<QString, 10> storedTexts;
  return exchangeRuleText(parts, subRule, storedTexts);
}

RuleText exchangeRuleText(const std::array<QString, 10>& parts, bool& subRule, std::array<QString, 10>& storedTexts) {
  storedTexts = {};
  RuleText lines;
  bool markerLike = appendPartLines(lines, language::kPartNames[0], parts[0], &storedTexts[0]);
  const qsizetype qMarker = lines.size();
  markerLike = appendPartLines(lines, language::kPartNames[1], parts[1], &storedTexts[1]) || markerLike;
  subRule = lines.size() == qMarker + 1;  // a bare Q marker: no statements
  markerLike = appendParts(lines, parts, 2, subRule, &storedTexts) || markerLike;
  // A statement that reads like a marker splits the parts differently when read back: keep
  // to what reading the lines gives.
  if (markerLike) {
    storedTexts = partTexts(lines);
    for (QString& text : storedTexts) text = std::move(text).trimmed();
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
  const std::array<QString, 10>& markers = partMarkers();
  // The part a marker line opens; our own markers match exactly, others in any letter case.
  const auto partOf = [&](const QString& line) -> int {
    for (size_t i = 0; i < markers.size(); ++i)
      if (line == markers[i]) return static_cast<int>(i);
    for (size_t i = 0; i < markers.size(); ++i)
      if (line.compare(markers[i], Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
  };
  // Two passes: the length of each part's text first, so that each is allocated once.
  std::array<qsizetype, 10> lengths{};
  std::array<QString, 10> texts;
  for (bool measuring : {true, false}) {
    int inside = -1;
    for (const QString& line : lines) {
      if (isMarker(line)) {
        inside = partOf(line);
      } else if (inside >= 0 && measuring) {
        lengths[static_cast<size_t>(inside)] += line.size() + 1;
      } else if (inside >= 0) {
        texts[static_cast<size_t>(inside)] += line;
        texts[static_cast<size_t>(inside)] += QLatin1Char(' ');
      }
    }
    if (measuring)
      for (size_t i = 0; i < texts.size(); ++i)
        if (lengths[i] > 0) texts[i].reserve(lengths[i]);
  }
  return texts;
}

bool sameRule(const RuleText& a, const RuleText& b) {
  for (const QString& part : language::kPartNames)
    if (partText(a, part) != partText(b, part)) return false;
  return true;
}

}  // namespace zelmo::exchange
