// The greedy line alignment of two rule texts.
#include "zelmo/language/rule_compare.h"

#include <algorithm>

namespace zelmo::language::compare {

QString markText(Mark mark) {
  switch (mark) {
    case Mark::Equal: return QStringLiteral("=");
    case Mark::OnlyRight: return QStringLiteral("<-");
    case Mark::OnlyLeft: return QStringLiteral("->");
    case Mark::Changed: return QStringLiteral("<>");
  }
  return {};
}

bool AlignedPart::allEqual() const {
  return std::all_of(marks.begin(), marks.end(), [](Mark m) { return m == Mark::Equal; });
}

bool Comparison::allEqual() const {
  return std::all_of(parts.begin(), parts.end(), [](const AlignedPart& p) { return p.allEqual(); });
}

QList<QStringList> splitParts(const QStringList& lines, RuleKind kind) {
  static const QStringList markerKeys = {"P--", "Q--", "D--", "A--", "T--", "TPQ", "TPG", "TPS", "Con", "NF-"};
  QList<QStringList> parts(kind == RuleKind::Complete ? kComparedParts.size() : 1);
  qsizetype current = -1;
  for (const QString& line : lines) {
    if (line.startsWith(u"--part ")) {
      const qsizetype index = markerKeys.indexOf(line.mid(7, 3));
      if (index >= 0) current = index;
      continue;
    }
    if (current >= 0 && current < parts.size()) parts[current].append(line);
  }
  return parts;
}

namespace {
void padTo(QStringList& lines, qsizetype size) {
  while (lines.size() < size) lines.append(QString());
}
}  // namespace

AlignedPart alignLines(QStringList left, QStringList right) {
  padTo(left, right.size());
  padTo(right, left.size());
  qsizetype searchFrom = 0;
  for (qsizetype l = 0; l < left.size(); ++l) {
    const qsizetype r = right.indexOf(left[l], searchFrom);
    if (r < 0) continue;
    if (r > l) {
      for (qsizetype k = 0; k < r - l; ++k) left.insert(l, QString());
      l = r;
      searchFrom = r + 1;
    } else if (r < l) {
      for (qsizetype k = 0; k < l - r; ++k) right.insert(r, QString());
      searchFrom = l + 1;
    } else {
      searchFrom = r + 1;
    }
  }
  padTo(left, right.size());
  padTo(right, left.size());
  while (!left.isEmpty() && left.last().isEmpty() && right.last().isEmpty()) {
    left.removeLast();
    right.removeLast();
  }
  AlignedPart part{left, right, {}};
  for (qsizetype i = 0; i < left.size(); ++i) {
    if (left[i] == right[i]) part.marks.append(Mark::Equal);
    else if (left[i].isEmpty()) part.marks.append(Mark::OnlyRight);
    else if (right[i].isEmpty()) part.marks.append(Mark::OnlyLeft);
    else part.marks.append(Mark::Changed);
  }
  return part;
}

Comparison compareRules(const QStringList& left, const QStringList& right, RuleKind kind) {
  const QList<QStringList> leftParts = splitParts(left, kind);
  const QList<QStringList> rightParts = splitParts(right, kind);
  Comparison comparison;
  for (qsizetype i = 0; i < leftParts.size(); ++i) comparison.parts.append(alignLines(leftParts[i], rightParts[i]));
  return comparison;
}

}  // namespace zelmo::language::compare
