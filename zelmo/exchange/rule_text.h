// A rule as lines of text by part ("--part P--" and one line per statement): the form in which
// import compares rules from an exchange file, the rule base and open windows.
#pragma once

#include <QStringList>
#include <array>

namespace zelmo::exchange {

using RuleText = QStringList;

// Appends a part: its marker line, then one line per statement (tokens joined by one blank).
void appendPart(RuleText& lines, const QString& partName, const QString& text);
// The text form of a rule's ten parts (a sub-rule: P, then the other markers bare).
RuleText ruleText(const std::array<QString, 10>& parts, bool subRule);
// The text form of a rule from an exchange file, where a rule whose Q part holds no statement
// is a sub-rule; subRule is set to which it is.
RuleText exchangeRuleText(const std::array<QString, 10>& parts, bool& subRule);
// The same, giving also each part's statements joined by one blank: the texts the rule database
// keeps (what partTexts of the lines gives, trimmed), without splitting the lines again.
RuleText exchangeRuleText(const std::array<QString, 10>& parts, bool& subRule, std::array<QString, 10>& storedTexts);
// A part's statements joined into one text, each followed by one blank; marker given in any case.
QString partText(const RuleText& lines, const QString& partName);
// partText of every part (in the order of the part names), in one pass over the lines.
std::array<QString, 10> partTexts(const RuleText& lines);
// Whether two texts hold the same statements, part by part.
bool sameRule(const RuleText& a, const RuleText& b);

}  // namespace zelmo::exchange
