// Judges names by their characters through Unicode's character properties (ICU, Qt).
#include "zelmo/rulebase/name_rules.h"

#include "zelmo/rulebase/look_alike_names.h"

#include <QChar>
#include <QList>
#include <unicode/uchar.h>

namespace zelmo::rulebase {
namespace {

QString characterCode(char32_t c) { return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper(); }

// A character as a message shows it: itself when it shows by itself, else its code ("U+200B");
// a combining mark too, which would sit on the character before it or on the quote.
QString shownCharacter(char32_t c) {
  if (QChar::isPrint(c) && !QChar::isSpace(c) && !isInvisible(c) && !isCombiningMark(c)) return QString::fromUcs4(&c, 1);
  return characterCode(c);
}

// What keeps a name from naming a table or a category ("" when nothing does), with the
// sentence for a name that is empty or blank.
QString plainNameProblem(const QString& name, const QString& noName) {
  if (name.trimmed().isEmpty()) return noName;
  const QList<uint> characters = name.toUcs4();
  for (const uint c : characters)
    if (isInvisible(c)) return QStringLiteral("the name holds the invisible character %1.").arg(shownCharacter(c));
  if (const char32_t mark = leadingCombiningMark(name))
    return QStringLiteral("the name begins with the combining mark %1.").arg(characterCode(mark));
  if (QChar::isSpace(characters.first()) || QChar::isSpace(characters.last()))
    return QStringLiteral("the name begins or ends with a blank.");
  return {};
}

}  // namespace

bool isInvisible(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Other_Control: case QChar::Other_Format: case QChar::Separator_Line: case QChar::Separator_Paragraph:
    case QChar::Other_PrivateUse: case QChar::Other_Surrogate: case QChar::Other_NotAssigned:
      return true;
    default:
      break;
  }
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
  switch (c) {
    case 0x115F: case 0x1160: case 0x3164: case 0xFFA0:  // the Hangul fillers
    case 0x2800:                                          // the blank Braille pattern
    case 0x1D159:                                         // the null notehead of musical symbols
    case 0x16FE4:                                         // the Khitan filler, a combining mark drawn as a blank
      return true;
    default:
      return false;
  }
}

QString ruleIdProblem(const QString& id) {
  if (id.trimmed().isEmpty()) return QStringLiteral("the id is empty");
  if (id.size() > 32) return QStringLiteral("the id is longer than 32 characters");
  for (const char32_t c : id.toUcs4()) {
    if (isInvisible(c)) return QStringLiteral("the id holds the invisible character %1").arg(shownCharacter(c));
    if (QChar::isSpace(c) || (c < 0x80 && QStringLiteral("/\\:*?\"<>|").contains(QChar(char16_t(c)))))
      return QStringLiteral("the id holds the character \"%1\"").arg(c == U' ' ? QStringLiteral(" ") : shownCharacter(c));
  }
  if (const char32_t mark = leadingCombiningMark(id)) return QStringLiteral("the id begins with the combining mark %1").arg(characterCode(mark));
  if (id.contains(QLatin1String("----"))) return QStringLiteral("the id holds \"----\"");
  return {};
}

QString categoryNameProblem(const QString& category) {
  return plainNameProblem(category, QStringLiteral("the category has no name."));
}

QString tableLettersProblem(const QString& table) { return plainNameProblem(table, QStringLiteral("the table has no name.")); }

QString ruleLookAlikeProblem(const QString& knownRule) {
  return QStringLiteral("the id looks like %1, a rule of the rule base").arg(shownName(knownRule));
}

QString categoryLookAlikeProblem(const QString& knownCategory) {
  return QStringLiteral("the name looks like the category %1.").arg(shownName(knownCategory));
}

QString shownName(const QString& name) {
  const QList<uint> characters = name.toUcs4();
  const QList<bool> passing = lettersPassingForOthers(name);
  QString shown;
  for (qsizetype i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    shown += c == U' ' ? QStringLiteral(" ") : passing[i] ? characterCode(c) : shownCharacter(c);
  }
  return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString refusalLine(const QString& name, const QString& problem) {
  return problem.isEmpty() ? QString() : shownName(name) + QStringLiteral(": ") + problem;
}

}  // namespace zelmo::rulebase
