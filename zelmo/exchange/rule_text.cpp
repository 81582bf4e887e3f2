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
bool isMarker(QStringView line) {
  return line.startsWith(u'-') && line.startsWith(QLatin1String("--PART "), Qt::CaseInsensitive);
}

// Calls visit(statement) for each statement of a part in turn: a row's tokens joined by one
// blank and trimmed, empty rows left out. Each row is copied straight from the spans of the
// normalised text into one buffer reused for every row; the view lasts until the next call.
template <typename Visit>
void forEachStatement(const QString& text, const QString& partName, Visit&& visit) {
  if (text.isEmpty()) return;  // most rules leave most parts empty
  QString flat, line;
  for (const QList<language::TokenSpan>& row : fmt::splitFlatPartIntoSpans(text, partName, flat)) {
    qsizetype length = row.size() - 1;
    for (const language::TokenSpan& token : row) length += token.length;
    line.resize(length);
    QChar* out = line.data();
    for (const language::TokenSpan& token : row) {
      if (&token != &row.front()) *out++ = QLatin1Char(' ');
      out = std::copy_n(flat.constData() + token.start, token.length, out);
    }
    // No line breaks are left in the normalised text, so only the ends need trimming.
    const QStringView statement = QStringView(line).trimmed();
    if (!statement.isEmpty()) visit(statement);
  }
}

// Whether a part's text is in the form the rule database keeps already: tokens parted by single
// blanks, none at either end, no other white space or control character, no string (a closed
// string keeps its closing blank in the split) and no "--" that could open a marker. Splitting
// such a text gives every token once and in order, so joining the rows by one blank gives it back.
bool isStoredForm(QStringView text) {
  if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') return false;
  char16_t previous = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Below a blank are the control characters, tabs and line breaks among them.
    if (u == u'"' || u < u' ' || (u == previous && (u == u' ' || u == u'-')) || (u >= 0x80 && c.isSpace())) return false;
    previous = u;
  }
  return true;
}

// A part's statements joined by one blank, as the rule database keeps the part; markerLike is
// set when a statement reads like a part marker.
QString joinedStatements(const QString& text, const QString& partName, bool& markerLike) {
  if (isStoredForm(text)) return text;  // what exchange files and the rule base mostly hold
  QString joined;
  forEachStatement(text, partName, [&](QStringView statement) {
    if (joined.isEmpty()) joined.reserve(text.size() + 2);  // the normalised text is no shorter
    else joined += QLatin1Char(' ');
    joined += statement;
    markerLike = markerLike || isMarker(statement);
  });
  return joined;
}

// Appends a part's marker and statement lines.
void appendPartLines(RuleText& lines, const QString& partName, const QString& text) {
  lines.append(marker(partName));
  forEachStatement(text, partName, [&](QStringView statement) { lines.append(statement.toString()); });
}

// Appends the parts from the given one on; a sub-rule's parts after P as bare markers.
void appendParts(RuleText& lines, const std::array<QString, 10>& parts, int from, bool subRule) {
  for (int i = from; i < 10; ++i) {
    if (subRule && i > 0) lines.append(marker(language::kPartNames[i]));
    else appendPartLines(lines, language::kPartNames[i], parts[static_cast<size_t>(i)]);
  }
}

// What reading the parts back from the lines gives, trimmed as the rule database keeps them.
std::array<QString, 10> readBack(const RuleText& lines) {
  std::array<QString, 10> texts = partTexts(lines);
  for (QString& text : texts) text = std::move(text).trimmed();
  return texts;
}

}  // namespace

void appendPart(RuleText& lines, const QString& partName, const QString& text) { appendPartLines(lines, partName, text); }

RuleText ruleText(const std::array<QString, 10>& parts, bool subRule) {
  RuleText lines;
  appendParts(lines, parts, 0, subRule);
  return lines;
}

RuleText exchangeRuleText(const std::array<QString, 10>& parts, bool& subRule) {
  RuleText lines;
  appendPartLines(lines, language::kPartNames[0], parts[0]);
  const qsizetype qMarker = lines.size();
  appendPartLines(lines, language::kPartNames[1], parts[1]);
  subRule = lines.size() == qMarker + 1;  // a bare Q marker: no statements
  appendParts(lines, parts, 2, subRule);
  return lines;
}

std::array<QString, 10> storedTexts(const std::array<QString, 10>& parts) {
  std::array<QString, 10> texts;
  bool markerLike = false;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = joinedStatements(parts[i], language::kPartNames[static_cast<qsizetype>(i)], markerLike);
  // A statement that reads like a marker splits the parts differently when read back: keep
  // to what reading the lines gives.
  return markerLike ? readBack(ruleText(parts, false)) : texts;
}

std::array<QString, 10> exchangeStoredTexts(const std::array<QString, 10>& parts, bool& subRule) {
  std::array<QString, 10> texts;
  bool markerLike = false;
  // A sub-rule keeps P alone: its parts after Q are never read.
  for (size_t i = 0; i < texts.size() && (i < 2 || !texts[1].isEmpty()); ++i)
    texts[i] = joinedStatements(parts[i], language::kPartNames[static_cast<qsizetype>(i)], markerLike);
  subRule = texts[1].isEmpty();
  return markerLike ? readBack(exchangeRuleText(parts, subRule)) : texts;
}

bool isExchangeSubRule(const QString& qPart) {
  bool markerLike = false;
  return joinedStatements(qPart, language::kPartNames[1], markerLike).isEmpty();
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

bool sameRule(const std::array<QString, 10>& storedTexts, const RuleText& lines) { return readBack(lines) == storedTexts; }

}  // namespace zelmo::exchange
