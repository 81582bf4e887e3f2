// Reading sections D, A and Q into the designer's model and writing the model back as rows.
#include "zelmo/designer/dialog_page.h"

#include <algorithm>
#include <limits>

namespace zelmo::designer {
using namespace Qt::StringLiterals;
namespace {

using language::formating::splitPart;

constexpr QStringView kHiddenPage = u"i-1";
constexpr QStringView kDesignerHiddenPage = u"i0";
constexpr QStringView kObjectType = u"ZS Object";

// A split part that holds no token at all ("one row of one empty token").
bool holdsNoToken(const TokenRows& rows) {
  return rows.isEmpty() || (rows.size() == 1 && rows.front().size() == 1 && rows.front().front().isEmpty());
}

bool isValueLetter(QChar letter) {
  const char16_t c = letter.toLower().unicode();
  return c == u'i' || c == u'd' || c == u's';
}

bool isValueToken(const QString& token) { return !token.isEmpty() && isValueLetter(token.front()); }
bool isCommentToken(const QString& token) { return token.startsWith(u'r') || token.startsWith(u'R'); }

// Where Q's value block begins: its first i, d or s token (the end when there is none).
qsizetype valueBlockStart(const QStringList& tokens) {
  const auto found = std::find_if(tokens.begin(), tokens.end(), isValueToken);
  return found - tokens.begin();
}

// A text in double quotes, once: the quotes it had are replaced.
QString quoted(QString value) {
  if (value.startsWith(u'"')) value.remove(0, 1);
  if (value.endsWith(u'"')) value.chop(1);
  return u'"' + value + u'"';
}

// A String value written as it must be read back: quoted when it holds a blank, and when it
// begins like the stored form of an SQL statement, so that it stays a String.
QString quotedStringValue(const QString& value) {
  return value.contains(u' ') || value.startsWith(u"ql") ? quoted(value) : value;
}

// An SQL value ("ql" + statement) holding a blank is written quoted, so that it reads back as
// one token and not as the statement's words.
QString quotedSqlValue(const QString& value) { return value.contains(u' ') ? quoted(value) : value; }

// A quoted SQL value as Q gives it back ("ql select a" in its quotes, perhaps followed by the
// blank that closes the token) in the designer's form, "ql" and the statement without quotes.
// nullopt for any other text: a quoted "ql" text without blank is a String, as written.
std::optional<QString> sqlFromQuoted(QStringView value) {
  if (value.endsWith(u"\" ")) value.chop(1);
  if (value.size() < 2 || !value.startsWith(u"\"ql") || !value.endsWith(u'"') || !value.contains(u' ')) return std::nullopt;
  return value.mid(1, value.size() - 2).toString();
}

// The token an item's value is written as; empty for an item without value.
QString valueToken(const ItemValueRow& row) {
  if (row.type.isEmpty()) return row.value;
  if (row.type == u"SQL") return u's' + quotedSqlValue(row.value);
  const QString value = row.type == u"String" ? quotedStringValue(row.value) : row.value;
  return row.type.front().toLower() + value;
}

}  // namespace

std::optional<int> tokenNumber(QStringView token) {
  QStringView tail = token.mid(std::min<qsizetype>(1, token.size()));
  while (!tail.isEmpty() && tail.front() == u' ') tail = tail.mid(1);
  bool negative = false;
  if (!tail.isEmpty() && (tail.front() == u'-' || tail.front() == u'+')) {
    negative = tail.front() == u'-';
    tail = tail.mid(1);
  }
  qint64 value = 0;
  qsizetype digits = 0;
  for (; digits < tail.size() && tail[digits].isDigit() && tail[digits].unicode() < 128; ++digits) {
    value = value * 10 + (tail[digits].unicode() - u'0');
    if (value > 32768) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  value = negative ? -value : value;
  if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) return std::nullopt;
  return static_cast<int>(value);
}

bool DialogPageList::setPageCount(int count) {
  if (count < 0 || count > kMaxPageCount) return false;
  pageCount = count;
  return true;
}

std::optional<ItemKind> itemKind(int typeCode) {
  switch (typeCode) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case -1:
      return static_cast<ItemKind>(typeCode);
    default:
      return std::nullopt;
  }
}

int DialogItem::number(Token token) const {
  return token < tokens.size() ? tokenNumber(tokens[token]).value_or(0) : 0;
}

bool DialogItem::badNumber(Token token) const {
  return token >= tokens.size() || !tokenNumber(tokens[token]);
}

std::optional<ItemKind> DialogItem::kind() const {
  if (badNumber(Type)) return std::nullopt;
  return itemKind(number(Type));
}

QString DialogItem::source() const { return Source < tokens.size() ? tokens[Source].mid(1) : QString(); }

ItemValues valuesInItemOrder(const ItemValues& stackTopFirst, qsizetype itemCount) {
  ItemValues ordered;
  bool seenValue = false;
  for (auto row = stackTopFirst.rbegin(); row != stackTopFirst.rend(); ++row) {
    if (row->type == kObjectType) {
      if (seenValue) break;  // every value pushed after an object that follows a value goes
      continue;
    }
    seenValue = true;
    ordered.append(*row);
    ItemValueRow& value = ordered.back();
    if (value.type != u"String") continue;
    if (value.value.startsWith(u"ql")) {
      value.type = u"SQL"_s;
    } else if (std::optional<QString> sql = sqlFromQuoted(value.value)) {
      value = {u"SQL"_s, *sql, value.source};
    }
  }
  ordered.resize(std::max<qsizetype>(0, itemCount));
  return ordered;
}

ItemValues literalValueStack(const TokenRows& qRows) {
  QStringList tokens;
  for (const TokenRow& row : qRows) tokens += row;
  ItemValues stack;
  for (qsizetype i = valueBlockStart(tokens); i < tokens.size(); ++i) {
    const QString& token = tokens[i];
    if (isCommentToken(token)) continue;
    if (!isValueToken(token)) break;
    const char16_t letter = token.front().toLower().unicode();
    const QString type = letter == u'i' ? u"Integer"_s : letter == u'd' ? u"Double"_s : u"String"_s;
    QString value = token.mid(1);
    if (value.endsWith(u"\" ")) value.chop(1);  // the closing blank of a quoted text
    stack.prepend({type, value, {}});
  }
  return stack;
}

int designerPageCount(const TokenRows& dRows) {
  if (dRows.isEmpty()) return 0;
  return std::clamp(int(dRows.front().size()) - 1, 0, kMaxPageCount);
}

DialogPage readDialogPage(const QString& d, const QString& a, const QString& q, const ItemValues& stackTopFirst) {
  DialogPage page;
  page.dRows = splitPart(d, u"D"_s, true);
  if (holdsNoToken(page.dRows)) page.dRows.clear();
  page.pages.tokens = page.dRows.isEmpty() ? QStringList{u"i0"_s} : page.dRows.front();
  page.pages.captions = QStringList(page.pages.tokens.size());
  page.pages.pageCount = designerPageCount(page.dRows);

  TokenRows aRows = splitPart(a, u"A"_s, true);
  if (holdsNoToken(aRows)) aRows.clear();
  for (TokenRow& row : aRows) {
    DialogItem item{std::move(row), {}};
    if (item.tokens.size() > DialogItem::Page && item.tokens[DialogItem::Page] == kHiddenPage)
      item.tokens[DialogItem::Page] = kDesignerHiddenPage.toString();
    page.items.append(std::move(item));
  }
  page.qRows = splitPart(q, u"Q"_s, true);
  page.values = valuesInItemOrder(stackTopFirst, page.items.size());
  return page;
}

namespace {

// The page of an item for the write-back; nullopt for a row without a readable page, which
// no page rule touches.
std::optional<int> pageOf(const DialogItem& item) {
  if (item.badNumber(DialogItem::Page)) return std::nullopt;
  return item.number(DialogItem::Page);
}

int keptPageCount(const DialogPage& page) { return std::clamp(page.pages.pageCount, 0, kMaxPageCount); }

bool standsBeyondPageCount(const DialogItem& item, int count) { return pageOf(item).value_or(0) > count; }

// Removes the items on pages beyond the count, then the pages without items.
void dropPagesBeyondAndEmpty(DialogPage& page, QStringList& pageTokens) {
  const int count = keptPageCount(page);
  pageTokens.resize(count + 1);
  for (qsizetype i = page.items.size() - 1; i >= 0; --i) {
    if (standsBeyondPageCount(page.items[i], count)) {
      page.items.removeAt(i);
      if (i < page.values.size()) page.values.removeAt(i);
    }
  }
  for (int p = 1; p < pageTokens.size();) {
    const bool used = std::any_of(page.items.begin(), page.items.end(),
                                  [p](const DialogItem& item) { return pageOf(item) == p; });
    if (used) {
      ++p;
      continue;
    }
    pageTokens.removeAt(p);
    for (DialogItem& item : page.items)
      if (pageOf(item).value_or(0) > p) item.setNumber(DialogItem::Page, *pageOf(item) - 1);
  }
  page.pages.pageCount = int(pageTokens.size() - 1);
}

QString placeholderValue(const DialogItem& item) {
  switch (item.kind().value_or(ItemKind::EditString)) {
    case ItemKind::CheckBox: case ItemKind::EditInteger: case ItemKind::Radio: return u"i0"_s;
    case ItemKind::EditDouble: return u"d0"_s;
    default: return u"s"_s;
  }
}

TokenRows writtenQ(const DialogPage& page) {
  QStringList tokens;
  for (const TokenRow& row : page.qRows) tokens += row;
  tokens.removeAll(QString());
  const qsizetype start = valueBlockStart(tokens);
  for (qsizetype i = start; i < tokens.size();) {
    if (isCommentToken(tokens[i])) ++i;
    else if (isValueToken(tokens[i])) tokens.removeAt(i);
    else break;
  }
  QStringList values;
  for (qsizetype k = 0; k < page.items.size(); ++k)
    values.append(k < page.values.size() ? valueToken(page.values[k]) : QString());
  while (!values.isEmpty() && values.back().isEmpty()) values.removeLast();
  // An item without value before one with a value holds its place with an empty value of its
  // kind, so that the later values stay with their items when Q is read again.
  for (qsizetype k = 0; k < values.size(); ++k)
    if (values[k].isEmpty()) values[k] = placeholderValue(page.items[k]);
  for (qsizetype k = values.size() - 1; k >= 0; --k) tokens.insert(start, values[k]);
  if (tokens.isEmpty()) return {};
  return splitPart(tokens.join(u' '), u"Q"_s, true);
}

}  // namespace

QList<int> itemsBeyondPageCount(const DialogPage& page) {
  QList<int> beyond;
  const int count = keptPageCount(page);
  for (qsizetype i = 0; i < page.items.size(); ++i)
    if (standsBeyondPageCount(page.items[i], count)) beyond.append(int(i + 1));
  return beyond;
}

void dropPagesBeyondCountAndEmpty(DialogPage& page) {
  QStringList pageTokens = page.pages.tokens;
  dropPagesBeyondAndEmpty(page, pageTokens);
  page.pages.tokens = pageTokens;
}

WrittenSections sectionRows(const DialogPage& page, bool withValues) {
  WrittenSections written;
  written.d = page.dRows;
  if (written.d.isEmpty()) written.d.append(page.pages.tokens);
  else written.d.front() = page.pages.tokens;
  for (const DialogItem& item : page.items) {
    TokenRow row = item.tokens;
    if (row.size() > DialogItem::Page && row[DialogItem::Page] == kDesignerHiddenPage) row[DialogItem::Page] = kHiddenPage.toString();
    written.a.append(row);
  }
  if (withValues) written.q = writtenQ(page);
  return written;
}

WrittenSections writeBack(DialogPage& page, bool withValues) {
  dropPagesBeyondCountAndEmpty(page);
  return sectionRows(page, withValues);
}

QString storedText(const TokenRows& rows) {
  QString text;
  for (const TokenRow& row : rows) {
    for (const QString& token : row) {
      text += language::writtenToken(token);
      text += u' ';
    }
  }
  text.chop(1);
  return text;
}

}  // namespace zelmo::designer
