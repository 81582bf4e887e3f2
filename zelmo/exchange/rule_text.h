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
// The texts the rule database keeps for a rule's parts: each part's statements joined by one
// blank, as partTexts of its lines gives them, trimmed; made without the lines.
std::array<QString, 10> storedTexts(const std::array<QString, 10>& parts);
// The same for a rule from an exchange file (the parts of exchangeRuleText, a sub-rule's P
// alone); subRule is set as exchangeRuleText sets it.
std::array<QString, 10> exchangeStoredTexts(const std::array<QString, 10>& parts, bool& subRule);
// Whether a rule from an exchange file is a sub-rule, as exchangeRuleText tells it: its Q part
// (the text given) holds no statement.
bool isExchangeSubRule(const QString& qPart);
// partText of every part (in the order of the part names), in one pass over the lines: a part's
// statements joined into one text, each followed by one blank; markers in any letter case.
std::array<QString, 10> partTexts(const RuleText& lines);
// Whether the lines hold, part by part, the statements of the stored texts.
bool sameRule(const std::array<QString, 10>& storedTexts, const RuleText& lines);

}  // namespace zelmo::exchange
