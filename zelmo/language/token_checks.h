// The checks of single rule tokens: number syntax, prompts, classes, function names and model
// roles, with a status and a message for every token that fails.
#pragma once

#include "zelmo/language/host_databases.h"
#include "zelmo/language/token_rows.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace zelmo::language {

class ReferenceLists;

enum class TokenStatus {
  Ok,
  Empty,             // no token at all
  UnknownKind,       // the first letter is no kind letter (upper case included)
  BadNumber,         // the tail is not a number of the token's kind
  NumberOutOfRange,  // the number does not fit the 16 bits the rules hold
  UnknownPrompt,     // no GUI prompt of that number
  UnknownCaption,    // no UPS caption prompt of that number
  UnknownClass,
  UnknownFunction,
  UnknownRole,
  PromptsUnreadable,  // the prompt table could not be read; the token counts as invalid
};

struct TokenVerdict {
  TokenStatus status = TokenStatus::Ok;
  QString message;  // empty for Ok
  bool ok() const { return status == TokenStatus::Ok; }
};

// The two prompt classes of table ErrorMessages: prompts of p tokens and dialog captions.
enum class PromptClass { Gui, Ups };

// The prompt numbers of ErrorMessages, read once per class and kept for the life of the
// catalogue (one formatting run, one check, one listing). A read that fails is tried once
// more; when that fails too, the failure is reported once and the class counts as empty.
class PromptCatalogue {
 public:
  // Reads the numbers of one class; throws std::exception on failure.
  using Reader = std::function<QSet<int>(PromptClass)>;
  // Told once per class whose numbers could not be read (database name, error text).
  using FailureSink = std::function<void(const QString& database, const QString& error)>;

  PromptCatalogue(Reader reader, FailureSink onFailure);
  // The reader over table ErrorMessages of the control-structure database.
  static Reader databaseReader(ConnectionStringLookup connectionString);

  // Whether the number names a prompt of the class; nullopt when the class is unreadable.
  std::optional<bool> contains(PromptClass promptClass, int number);

 private:
  struct Numbers {
    bool loaded = false;
    bool readable = false;
    QSet<int> numbers;
  };
  Numbers& load(PromptClass promptClass);

  Reader reader_;
  FailureSink onFailure_;
  Numbers gui_, ups_;
};

// The lists the checks look names up in, case-folded once.
class CheckLists {
 public:
  CheckLists() = default;
  CheckLists(const QStringList& functionNames, const QList<int>& classNumbers, const QStringList& roles);
  static CheckLists from(const ReferenceLists& lists);

  // The function's name as the library spells it, when the name is listed in any case.
  std::optional<QString> listedFunction(QStringView name) const;
  bool hasClass(int number) const { return classes_.contains(number); }
  bool hasRole(const QString& role) const { return roles_.contains(role); }

 private:
  QHash<QString, QString> functions_;  // upper case -> first listed spelling
  QSet<int> classes_;
  QSet<QString> roles_;
};

namespace checking {
// Number syntax of kind "i", "l" or "d" in the token's tail; true for any other kind letter.
bool isNumberLiteral(QStringView token, QChar kind);
// The leading numeric value of a token's tail: an optional minus and the digits after it,
// reading stops at the first other character; 0 when there are no digits. nullopt when the
// value does not fit in 16 bits.
std::optional<int16_t> leadingNumber(QStringView token);
// Whether a part-T string token names a model role, optionally with a "#n" suffix.
bool isRoleName(QStringView token, const CheckLists& lists);
// The name of an f token as the library spells it, or the tail unchanged.
QString functionNameAsListed(QStringView token, const CheckLists& lists);
}  // namespace checking

// Checks tokens against the lists and the prompt catalogue.
class TokenChecker {
 public:
  TokenChecker(const CheckLists& lists, PromptCatalogue& prompts);

  // Validity by the token's own letter, with no regard to the part.
  TokenVerdict check(QStringView token);
  // Validity of a token inside a rule part, its place in its row known. The caption numbers the
  // designer writes for "no caption" (i0 in parts D and A, i-1 in part D) pass.
  TokenVerdict checkInPart(QStringView token, const QString& partName, bool firstOfRow);
  // Validity of a word being typed, its row unknown: in part D every integer is a caption
  // prompt, in part A none is.
  TokenVerdict checkTyped(QStringView token, const QString& partName);
  // "Integer", "Double", "String", "Prompt", "Class", "Length" or "Function" for a valid token
  // of that kind; "" for comments, invalid tokens and other letters.
  QString typeName(QStringView token);

  const CheckLists& lists() const { return lists_; }

 private:
  // Caption: every integer names a caption; ItemCaption: 0 (no caption) passes as well;
  // PageCaption: 0 and -1 (a page without caption) pass as well.
  enum class IntegerRule { Plain, Caption, ItemCaption, PageCaption };
  TokenVerdict checkWith(QStringView token, const QString& partName, IntegerRule integers, bool listedOnly);
  TokenVerdict number(QStringView token, QChar kind);
  TokenVerdict prompt(QStringView token, PromptClass promptClass);
  TokenVerdict classLiteral(QStringView token);
  TokenVerdict function(QStringView token);

  const CheckLists& lists_;
  PromptCatalogue& prompts_;
};

// One invalid token of a text, where it stands and why.
struct TokenFinding {
  qsizetype start = 0;
  qsizetype length = 0;
  TokenVerdict verdict;
};

// Every invalid token of a part's editor text, judged by its part and its place in its row.
std::vector<TokenFinding> findBadTokens(QStringView text, const QString& partName, TokenChecker& checker);

// The invalid token at a position of the text (the position inside it or just after it), if any.
std::optional<TokenFinding> badTokenAt(QStringView text, const QString& partName, qsizetype position,
                                       TokenChecker& checker);

// Every valid function token of the text whose name the library spells otherwise: where its
// name stands (after the f) and the listed spelling, same length.
struct Respelling {
  qsizetype start = 0;
  QString name;
};
std::vector<Respelling> functionRespellings(QStringView text, const QString& partName, TokenChecker& checker);
// The same for the word at the caret (the word being typed), judged as a typed word.
std::optional<Respelling> respellingAtCaret(QStringView text, qsizetype caret, const QString& partName,
                                            TokenChecker& checker);

}  // namespace zelmo::language
