// Token checks: syntax in memory, names through hashed lists, prompts through one query per
// class and operation.
#include "zelmo/language/token_checks.h"

#include "platform/db/db.h"
#include "zelmo/language/formatting.h"
#include "zelmo/language/reference_lists.h"

#include <limits>

namespace zelmo::language {

// ---------------------------------------------------------------------------------------------
// Prompt catalogue

PromptCatalogue::PromptCatalogue(Reader reader, FailureSink onFailure)
    : reader_(std::move(reader)), onFailure_(std::move(onFailure)) {}

PromptCatalogue::Reader PromptCatalogue::databaseReader(ConnectionStringLookup connectionString) {
  return [connectionString = std::move(connectionString)](PromptClass promptClass) {
    platform::db::Connection connection(connectionString(db_names::kControlStructure));
    platform::db::Recordset rs(connection,
                               "select ErrorNumber from ErrorMessages where ErrorClass=? and ErrorType='PRP'",
                               {promptClass == PromptClass::Gui ? QStringLiteral("GUI") : QStringLiteral("UPS")});
    QSet<int> numbers;
    numbers.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) numbers.insert(rs.value("ErrorNumber").toInt());
    return numbers;
  };
}

PromptCatalogue::Numbers& PromptCatalogue::load(PromptClass promptClass) {
  Numbers& numbers = promptClass == PromptClass::Gui ? gui_ : ups_;
  if (numbers.loaded) return numbers;
  numbers.loaded = true;
  QString error;
  for (int attempt = 0; attempt < 2 && !numbers.readable; ++attempt) {
    try {
      numbers.numbers = reader_(promptClass);
      numbers.readable = true;
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  }
  if (!numbers.readable && onFailure_) onFailure_(db_names::kControlStructure, error);
  return numbers;
}

std::optional<bool> PromptCatalogue::contains(PromptClass promptClass, int number) {
  const Numbers& numbers = load(promptClass);
  if (!numbers.readable) return std::nullopt;
  return numbers.numbers.contains(number);
}

// ---------------------------------------------------------------------------------------------
// Lists

CheckLists::CheckLists(const QStringList& functionNames, const QList<int>& classNumbers, const QStringList& roles)
    : classes_(classNumbers.begin(), classNumbers.end()), roles_(roles.begin(), roles.end()) {
  functions_.reserve(functionNames.size());
  for (const QString& name : functionNames) {
    const QString key = name.toUpper();
    if (!functions_.contains(key)) functions_.insert(key, name);  // first match wins
  }
}

CheckLists CheckLists::from(const ReferenceLists& lists) {
  QList<int> classes;
  for (const ClassEntry& entry : lists.classes()) classes.append(entry.number);
  return CheckLists(lists.functionNames(), classes, lists.roles());
}

std::optional<QString> CheckLists::listedFunction(QStringView name) const {
  const auto it = functions_.constFind(name.toString().toUpper());
  if (it == functions_.constEnd()) return std::nullopt;
  return *it;
}

// ---------------------------------------------------------------------------------------------
// Single checks

namespace checking {

bool isNumberLiteral(QStringView token, QChar kind) {
  const bool isDouble = kind == u'd';
  if (!isDouble && kind != u'i' && kind != u'l') return true;
  int minus = 0, points = 0;
  for (QChar c : token.mid(1)) {
    if (c >= u'0' && c <= u'9') continue;
    if (c == u'-' && ++minus == 1) continue;
    if (isDouble && c == u'.' && ++points == 1) continue;
    return false;
  }
  return true;
}

std::optional<int16_t> leadingNumber(QStringView token) {
  const QStringView tail = token.mid(1);
  qsizetype i = 0;
  const bool negative = i < tail.size() && tail[i] == u'-';
  if (negative) ++i;
  qint64 value = 0;
  for (; i < tail.size() && tail[i] >= u'0' && tail[i] <= u'9'; ++i) {
    value = value * 10 + (tail[i].unicode() - u'0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(value);
}

bool isRoleName(QStringView token, const CheckLists& lists) {
  QStringView name = token;
  const qsizetype hash = token.indexOf(u'#');
  if (hash >= 0 && hash + 1 < token.size()) {
    const QStringView suffix = token.mid(hash + 1);
    bool ok = false;
    const qlonglong number = suffix.toLongLong(&ok);
    if (!ok || QString::number(number) != suffix) return false;
    name = token.left(hash);
  }
  return lists.hasRole(name.mid(1).toString());
}

QString functionNameAsListed(QStringView token, const CheckLists& lists) {
  return lists.listedFunction(token.mid(1)).value_or(token.mid(1).toString());
}

}  // namespace checking

namespace {

TokenVerdict fail(TokenStatus status, const QString& message) { return {status, message}; }

bool functionsMustBeListed(const QString& part) {
  const QStringView head = QStringView(part).left(2);
  return part == u"P" || part == u"Q" || head == u"TP" || head == u"NF" || head == u"Co";
}

}  // namespace

TokenChecker::TokenChecker(const CheckLists& lists, PromptCatalogue& prompts) : lists_(lists), prompts_(prompts) {}

TokenVerdict TokenChecker::number(QStringView token, QChar kind) {
  if (!checking::isNumberLiteral(token, kind))
    return fail(TokenStatus::BadNumber, QStringLiteral("%1 is not a number of its kind").arg(token));
  if (kind != u'd' && !checking::leadingNumber(token))
    return fail(TokenStatus::NumberOutOfRange, QStringLiteral("%1 is beyond -32768 to 32767").arg(token));
  return {};
}

TokenVerdict TokenChecker::prompt(QStringView token, PromptClass promptClass) {
  TokenVerdict syntax = number(token, u'i');
  if (!syntax.ok()) return syntax;
  const int value = *checking::leadingNumber(token);
  const std::optional<bool> known = prompts_.contains(promptClass, value);
  if (!known) return fail(TokenStatus::PromptsUnreadable, QStringLiteral("%1 cannot be checked: the prompts are unreadable").arg(token));
  if (*known) return {};
  if (promptClass == PromptClass::Gui)
    return fail(TokenStatus::UnknownPrompt, QStringLiteral("%1: there is no prompt %2").arg(token).arg(value));
  return fail(TokenStatus::UnknownCaption, QStringLiteral("%1: there is no caption %2").arg(token).arg(value));
}

TokenVerdict TokenChecker::classLiteral(QStringView token) {
  TokenVerdict syntax = number(token, u'i');
  if (!syntax.ok()) return syntax;
  const int value = *checking::leadingNumber(token);
  if (lists_.hasClass(value)) return {};
  return fail(TokenStatus::UnknownClass, QStringLiteral("%1: there is no class %2").arg(token).arg(value));
}

TokenVerdict TokenChecker::function(QStringView token) {
  if (lists_.listedFunction(token.mid(1))) return {};
  return fail(TokenStatus::UnknownFunction, QStringLiteral("%1: there is no function %2").arg(token, token.mid(1)));
}

TokenVerdict TokenChecker::checkWith(QStringView token, const QString& part, IntegerRule integers, bool listedOnly) {
  switch (tokenLetter(token)) {
    case TokenLetter::Empty: return fail(TokenStatus::Empty, QStringLiteral("Empty token"));
    case TokenLetter::Integer:
      if (integers == IntegerRule::Plain) return number(token, u'i');
      if (integers != IntegerRule::Caption && checking::isNumberLiteral(token, u'i')) {
        // The designer's own placeholders: 0 for no caption, and in part D -1 for a hidden one.
        const std::optional<int16_t> value = checking::leadingNumber(token);
        if (value == 0 || (integers == IntegerRule::PageCaption && value == -1)) return {};
      }
      return prompt(token, PromptClass::Ups);
    case TokenLetter::Length: return number(token, u'l');
    case TokenLetter::Double: return number(token, u'd');
    case TokenLetter::String:
      if (part == u"T" && !checking::isRoleName(token, lists_))
        return fail(TokenStatus::UnknownRole, QStringLiteral("%1: there is no model role %2").arg(token, token.mid(1)));
      return {};
    case TokenLetter::Prompt: return prompt(token, PromptClass::Gui);
    case TokenLetter::Class: return classLiteral(token);
    case TokenLetter::Function: return listedOnly ? function(token) : TokenVerdict{};
    case TokenLetter::Comment: return {};
    case TokenLetter::Invalid: break;
  }
  return fail(TokenStatus::UnknownKind, QStringLiteral("%1: \"%2\" is no kind of token").arg(token, token.left(1)));
}

TokenVerdict TokenChecker::check(QStringView token) {
  return checkWith(token, QString(), IntegerRule::Plain, true);
}

TokenVerdict TokenChecker::checkInPart(QStringView token, const QString& part, bool firstOfRow) {
  IntegerRule integers = IntegerRule::Plain;
  if (part == u"D") integers = IntegerRule::PageCaption;
  else if (part == u"A" && firstOfRow) integers = IntegerRule::ItemCaption;
  return checkWith(token, part, integers, functionsMustBeListed(part));
}

TokenVerdict TokenChecker::checkTyped(QStringView token, const QString& part) {
  return checkWith(token, part, part == u"D" ? IntegerRule::Caption : IntegerRule::Plain, functionsMustBeListed(part));
}

QString TokenChecker::typeName(QStringView token) {
  static const QHash<TokenLetter, QString> names = {
      {TokenLetter::Integer, "Integer"}, {TokenLetter::Double, "Double"}, {TokenLetter::String, "String"},
      {TokenLetter::Prompt, "Prompt"},   {TokenLetter::Class, "Class"},   {TokenLetter::Length, "Length"},
      {TokenLetter::Function, "Function"}};
  const auto it = names.constFind(tokenLetter(token));
  if (it == names.constEnd() || !check(token).ok()) return {};
  return *it;
}

// ---------------------------------------------------------------------------------------------
// Whole texts

std::vector<TokenFinding> findBadTokens(QStringView text, const QString& partName, TokenChecker& checker) {
  std::vector<TokenFinding> findings;
  for (const QList<TokenSpan>& row : rowSpans(text, partName)) {
    bool first = true;
    for (const TokenSpan& span : row) {
      TokenVerdict verdict = checker.checkInPart(text.mid(span.start, span.length), partName, first);
      first = false;
      if (!verdict.ok()) findings.push_back({span.start, span.length, std::move(verdict)});
    }
  }
  return findings;
}

std::optional<TokenFinding> badTokenAt(QStringView text, const QString& partName, qsizetype position,
                                       TokenChecker& checker) {
  for (TokenFinding& finding : findBadTokens(text, partName, checker))
    if (position >= finding.start && position <= finding.start + finding.length) return std::move(finding);
  return std::nullopt;
}

std::vector<Respelling> functionRespellings(QStringView text, const QString& partName, TokenChecker& checker) {
  std::vector<Respelling> respellings;
  for (const TokenSpan& span : tokenSpans(text)) {
    const QStringView token = text.mid(span.start, span.length);
    if (tokenLetter(token) != TokenLetter::Function || !checker.checkInPart(token, partName, false).ok()) continue;
    const std::optional<QString> listed = checker.lists().listedFunction(token.mid(1));
    if (listed && listed->size() == span.length - 1 && *listed != token.mid(1)) respellings.push_back({span.start + 1, *listed});
  }
  return respellings;
}

std::optional<Respelling> respellingAtCaret(QStringView text, qsizetype caret, const QString& partName,
                                            TokenChecker& checker) {
  const std::optional<formating::WordAtCaret> at = formating::wordAtCaret(text, caret);
  if (!at) return std::nullopt;
  const QStringView word = text.mid(at->word.start, at->word.end - at->word.start);
  if (tokenLetter(word) != TokenLetter::Function || !checker.checkTyped(word, partName).ok()) return std::nullopt;
  const std::optional<QString> listed = checker.lists().listedFunction(word.mid(1));
  if (!listed || listed->size() != word.size() - 1 || *listed == word.mid(1)) return std::nullopt;
  return Respelling{at->word.start + 1, *listed};
}

}  // namespace zelmo::language
