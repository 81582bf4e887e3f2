// The one set of rules for a name someone gives to a rule, a category or a table, wherever it is
// given (an exchange file, the import dialog, Save As, Rename, New Categorie), and the words that
// tell why a name is refused.
#pragma once

#include <QString>

namespace zelmo::rulebase {

// A character that shows nothing: controls, format characters (zero-width ones, direction
// marks), line and paragraph separators, private and unassigned code points, Unicode's
// default-ignorable characters (the grapheme joiner, variation selectors, fillers, the soft
// hyphen...) and letters and symbols drawn as a blank, which that property misses.
bool isInvisible(char32_t c);

// Why an id cannot name a rule ("" when it can): empty, longer than 32 characters, holding
// blanks, invisible characters (isInvisible) or characters that break the windows' captions and
// the trees' keys, or beginning with a combining mark.
QString ruleIdProblem(const QString& id);

// Why a name cannot name a new category, by its letters alone ("" when it can): empty or
// blank, holding an invisible character, beginning with a combining mark, or with a blank at
// either end.
QString categoryNameProblem(const QString& category);

// The same for a table's name, with its own sentence for a name that is empty.
QString tableLettersProblem(const QString& table);

// Why a name passes for a known one, naming it: a rule of the rule base, a category.
QString ruleLookAlikeProblem(const QString& knownRule);
QString categoryLookAlikeProblem(const QString& knownCategory);

// A name in quotes as a message shows it: its blanks kept, and by its code ("U+200B") what shows
// nothing (controls, zero-width characters), sits on another character (combining marks) or is
// drawn as another letter (lettersPassingForOthers), so that a look-alike and the name it passes
// for read apart.
QString shownName(const QString& name);

// A name refused, as one line: the name as shownName shows it, then why ("" when no problem).
QString refusalLine(const QString& name, const QString& problem);

}  // namespace zelmo::rulebase
