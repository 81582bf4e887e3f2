// The designer's model of a rule's dialog page: its pages (section D), its items (section A)
// and their values (section Q), read from the parts' texts and written back as token rows.
#pragma once

#include "zelmo/language/token_rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelmo::designer {

using language::TokenRow;
using language::TokenRows;

// The most pages a dialog may have.
inline constexpr int kMaxPageCount = 99;

// The number a token carries behind its kind letter ("i-12" gives -12): leading blanks and a
// sign, then digits as far as they go. nullopt when there are no digits or the number does not
// fit 16 bits (such a number is an error, never wrapped).
std::optional<int> tokenNumber(QStringView token);

// Section D's first row, which names the pages. Index 0 is the title, index p page p.
struct DialogPageList {
  QStringList tokens;    // "i" + prompt number; "i-1" for a page without caption
  QStringList captions;  // the caption texts, looked up by the window; empty until then
  int pageCount = 0;     // 0..kMaxPageCount as the designer edits it

  // Refuses (false) a count outside 0..kMaxPageCount and keeps the old one.
  bool setPageCount(int count);
};

// The kinds of items by their type code (token 7 of an item row).
enum class ItemKind : int {
  CheckBox = 1, Combo = 2, EditDouble = 3, EditInteger = 4, List = 5, Radio = 7, EditSql = 8,
  EditString = 9, Image = -1,
};
// The kind of a type code; nullopt for a code the designer draws nothing for (6, 15, ...).
std::optional<ItemKind> itemKind(int typeCode);

// One item row of section A: eight token texts as stored (index 0 is token 1).
struct DialogItem {
  enum Token { Caption = 0, Page, X, Y, LabelLength, EditLength, Type, Source, TokenCount };
  TokenRow tokens;
  QString caption;  // looked up by the window; empty until then

  // A token's number (0 when it is missing or no 16-bit number).
  int number(Token token) const;
  // Whether a numeric token is missing or holds no 16-bit number.
  bool badNumber(Token token) const;
  void setNumber(Token token, int value) { tokens[token] = u'i' + QString::number(value); }
  std::optional<ItemKind> kind() const;
  // The source behind the kind letter ("None", a table, "Database.Table" or a bitmap key).
  QString source() const;
};

// One item's value: the type name ("Integer", "IntegerR", "Double", "String", "SQL", ...;
// empty for none), the value text without its kind letter, and the item's source.
struct ItemValueRow {
  QString type;
  QString value;
  QString source;
  bool isEmpty() const { return type.isEmpty() && value.isEmpty() && source.isEmpty(); }
  bool operator==(const ItemValueRow&) const = default;
};
using ItemValues = QList<ItemValueRow>;

// What the designer edits: index i of items and values belongs to item i + 1.
struct DialogPage {
  DialogPageList pages;
  QList<DialogItem> items;
  ItemValues values;
  TokenRows dRows;  // section D as read; rows behind the first pass through unchanged
  TokenRows qRows;  // section Q as read, for its write-back
};

// The values a statement stack holds after Q ran (row 0 the value pushed last) brought into item
// order: CAD-model objects dropped together with every value pushed after the first of them
// that follows a value, the rest reversed, and the list cut or padded with empty rows to
// itemCount. A String value in the stored SQL form ("ql" + statement, quoted when it holds a
// blank) becomes type "SQL" with the statement unquoted.
ItemValues valuesInItemOrder(const ItemValues& stackTopFirst, qsizetype itemCount);

// The statement stack the literal values at the head of Q would leave (row 0 the last value):
// the value block's i, d and s tokens as "Integer", "Double" and "String". For runs that do not
// evaluate Q.
ItemValues literalValueStack(const TokenRows& qRows);

// The pages the designer shows for section D's rows: the first row's tokens after its title,
// at most kMaxPageCount; none for an empty D. Items stand on pages 1 to this count, or on no
// page (0 or -1).
int designerPageCount(const TokenRows& dRows);

// Reads sections D, A and Q. Hidden items (page -1) stand on the designer's page 0.
DialogPage readDialogPage(const QString& d, const QString& a, const QString& q,
                          const ItemValues& stackTopFirst);

// The sections to write back after the designer closed with OK: q is set only with values.
struct WrittenSections {
  TokenRows d;
  TokenRows a;
  std::optional<TokenRows> q;  // empty rows: the Q editor becomes empty
};
// The items (numbered from 1) that stand on pages beyond the page count, which the designer's
// OK removes.
QList<int> itemsBeyondPageCount(const DialogPage& page);
// The page rules of the designer's OK: items on pages beyond the page count go (with their
// values), then pages without items go and the items of later pages move down a page.
void dropPagesBeyondCountAndEmpty(DialogPage& page);
// The model as section rows: items of the designer's page 0 are written hidden (page -1);
// with values, Q's value block is replaced by the items' values in item order (an item without
// value that stands before a value holds its place with an empty value of its kind).
WrittenSections sectionRows(const DialogPage& page, bool withValues);
// What the designer writes on OK: the page rules, then the rows.
WrittenSections writeBack(DialogPage& page, bool withValues);

// Rows as the rule base stores a part: tokens separated by one blank.
QString storedText(const TokenRows& rows);

}  // namespace zelmo::designer
