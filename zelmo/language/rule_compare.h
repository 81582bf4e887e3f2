// Comparing two versions of one rule line by line, part by part: equal lines are brought onto
// the same row by a greedy walk, and every row is marked equal, only left, only right or
// changed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelmo::language::compare {

// The part names of the text form's marker lines ("--part P--" ...), in part order.
inline const QStringList kComparedParts = {"P", "Q", "D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF"};

enum class RuleKind { Complete, Sub };  // ten parts, or part P alone

// "=" both rows hold the same text; "<-" only the right row holds text; "->" only the left
// one; "<>" both hold different texts.
enum class Mark { Equal, OnlyRight, OnlyLeft, Changed };
QString markText(Mark mark);

struct AlignedPart {
  QStringList left, right;
  QList<Mark> marks;
  bool allEqual() const;
};

struct Comparison {
  QList<AlignedPart> parts;  // 10 for a complete rule, 1 for a sub rule
  bool allEqual() const;
};

// The lines of each part of a rule's text form (lines before the first marker, and for a sub
// rule every part but P, are left out). Marker names are compared exactly.
QList<QStringList> splitParts(const QStringList& lines, RuleKind kind);

// Aligns two line lists: each left line is matched, in order, with the first equal right line
// after the previous match; the side that is behind gets empty lines so that matched lines
// share a row. Trailing rows empty on both sides are dropped.
AlignedPart alignLines(QStringList left, QStringList right);

Comparison compareRules(const QStringList& left, const QStringList& right, RuleKind kind);

}  // namespace zelmo::language::compare
