// Captions, value texts, states and validity of the designer's items.
#include "zelmo/designer/item_display.h"

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;

// A prompt token without its kind letter.
QString promptNumber(const QString& token) { return token.mid(1); }

// Items count from 1, so item 3 reads values[2]. The list may be shorter than the items, so
// callers must handle null as well as a row whose fields are empty. The pointer goes into the
// caller's list and lasts only until that list changes.
const ItemValueRow* valueRow(const ItemValues& values, int item) {
  return item >= 1 && item <= values.size() ? &values[item - 1] : nullptr;
}

// The whole number a value text reads as, when it is one.
std::optional<int> wholeNumber(const QString& text) {
  // Text such as "1.5", or a number too large for int, fails the conversion and gives nullopt,
  // never a truncated number.
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

CheckState checkBoxState(const ItemValueRow* row) {
  if (!row || row->value.isEmpty()) return CheckState::Grayed;
  // Text that is no whole number falls back to 2, so "abc" shows grayed, while 7 shows On.
  switch (wholeNumber(row->value).value_or(2)) {
    case 0: return CheckState::Off;
    case 2: return CheckState::Grayed;
    default: return CheckState::On;  // 1, or a number the box has no state for (judged wrong)
  }
}

CheckState radioState(const ItemValueRow* row) {
  // A radio button has no grayed state: a missing row, empty text, "abc" and 0 all give Off, and
  // every other whole number gives On.
  return row && wholeNumber(row->value).value_or(0) != 0 ? CheckState::On : CheckState::Off;
}

// The first letter of the name an edit box shows for its type code: D, I or S.
QChar editKindLetter(ItemKind kind) {
  switch (kind) {
    case ItemKind::EditDouble: return u'D';
    case ItemKind::EditInteger: return u'I';
    // SQL shares the S, because itemValueText takes the first letter of the type "SQL".
    default: return u'S';
  }
}

QString editKindName(ItemKind kind, bool showValues) {
  switch (kind) {
    case ItemKind::EditDouble: return showValues ? u"D/"_s : u"Double"_s;
    case ItemKind::EditInteger: return showValues ? u"I/"_s : u"Integer"_s;
    case ItemKind::EditSql: return showValues ? u"SQL/"_s : u"SQL"_s;
    default: return showValues ? u"S/"_s : u"String"_s;
  }
}

bool isEditBox(ItemKind kind) {
  return kind == ItemKind::EditDouble || kind == ItemKind::EditInteger || kind == ItemKind::EditSql ||
         kind == ItemKind::EditString;
}

// An edit box's value text, empty when it is the kind letter alone.
QString editValueText(const ItemValues& values, int item) {
  const QString v = itemValueText(values, item);
  // An "Integer" row with an empty value yields just "i", which must count as nothing entered.
  return v.size() <= 1 ? QString() : v;
}

// The type and value of a check box or radio button when both are set and the value is not
// the 0 / 1 of an "Integer" (a check box accepts any type beginning so, "IntegerR" too).
bool notZeroOrOne(const ItemValueRow* row, bool typePrefixIsEnough) {
  // An incomplete row is not wrong here; judgeItem decides separately whether it counts as
  // entered.
  if (!row || row->type.isEmpty() || row->value.isEmpty()) return false;
  // For a radio button the type must match exactly, so "IntegerR" with value 1 is wrong there but
  // fine in a check box.
  const bool integer = typePrefixIsEnough ? row->type.left(7) == u"Integer" : row->type == u"Integer";
  const std::optional<int> n = wholeNumber(row->value);
  return !integer || !n || *n < 0 || *n > 1;
}

// Splitting keeps empty parts, so the list has at least one element and last() is valid even for
// empty text. A trailing blank gives an empty word.
QString lastWord(const QString& text) { return text.split(u' ').last(); }

// The two flags are set independently; both callers test wrong first, so entered matters only when
// the value is not wrong.
struct Judged {
  bool wrong = false;
  bool entered = true;
};

// The result is nullopt for an item that is not judged: a number out of range, a type code without
// a kind, or an image. itemValueState turns that into Normal and checkAllItems skips it.
std::optional<Judged> judgeItem(const DialogPage& page, int item, const SourceJudge& judge) {
  if (item < 1 || item > page.items.size()) return std::nullopt;
  const std::optional<ItemKind> kind = page.items[item - 1].kind();
  if (!kind || *kind == ItemKind::Image) return std::nullopt;
  const ItemValueRow* row = valueRow(page.values, item);
  switch (*kind) {
    case ItemKind::CheckBox: {
      const bool grayed = checkBoxState(row) == CheckState::Grayed;
      // Grayed means not entered and is never wrong: value 2 gives Missing, while 7 shows On and
      // is judged wrong.
      return Judged{!grayed && notZeroOrOne(row, true), !grayed};
    }
    case ItemKind::Radio: return Judged{notZeroOrOne(row, false), row && !row->type.isEmpty()};
    case ItemKind::Combo: {
      const QString v = itemValueText(page.values, item);
      // An unset callback counts as a refusal, so a filled combo is then wrong. An empty combo is
      // missing, and the callback is not asked.
      return Judged{!v.isEmpty() && !(judge.comboUsable && judge.comboUsable(itemSource(page, item))), !v.isEmpty()};
    }
    case ItemKind::List: {
      const QString table = itemSource(page, item);
      // The last word of the value is taken as the table: with "select * from Parts" and the
      // source "parts", the item counts as entered, since case is ignored.
      const QString word = row ? lastWord(row->value) : QString();
      return Judged{!word.isEmpty() && !(judge.listCatalogued && judge.listCatalogued(table)),
                    word.compare(table, Qt::CaseInsensitive) == 0 && !word.isEmpty()};
    }
    default: {
      const QString v = editValueText(page.values, item);
      // Only the type letter is compared, not the text behind it: "d2.5" in an Integer box is
      // wrong because D is not I. The empty test must come first, as front() needs a character.
      return Judged{!v.isEmpty() && v.front().toUpper() != editKindLetter(*kind), !v.isEmpty()};
    }
  }
}

}  // namespace

std::optional<LabelMode> labelMode(QStringView code) {
  // The comparison is case-sensitive, so "c" gives nullopt.
  if (code == u"C") return LabelMode::Captions;
  if (code == u"N") return LabelMode::PromptNumbers;
  if (code == u"O") return LabelMode::OrderNumbers;
  return std::nullopt;
}

QString titleText(const DialogPageList& pages, LabelMode mode) {
  switch (mode) {
    case LabelMode::Captions: return pages.captions.value(0);
    // value() returns an empty string for an index the list lacks, so captions not yet looked up
    // show as blank.
    case LabelMode::PromptNumbers: return promptNumber(pages.tokens.value(0));
    case LabelMode::OrderNumbers: return u"0"_s;
  }
  return {};
}

QString pageTabText(const DialogPageList& pages, int page, LabelMode mode) {
  switch (mode) {
    case LabelMode::Captions: return pages.captions.value(page);
    case LabelMode::PromptNumbers: return promptNumber(pages.tokens.value(page));
    case LabelMode::OrderNumbers: return QString::number(page);
  }
  return {};
}

QString itemCaptionText(const DialogPage& page, int item, LabelMode mode) {
  if (item < 1 || item > page.items.size()) return {};
  const DialogItem& row = page.items[item - 1];
  switch (mode) {
    case LabelMode::Captions: return row.caption;
    // The token "i12" shows as "12", and a row without a caption token shows nothing.
    case LabelMode::PromptNumbers: return promptNumber(row.tokens.value(DialogItem::Caption));
    case LabelMode::OrderNumbers: return QString::number(item);
  }
  return {};
}

QString itemValueText(const ItemValues& values, int item) {
  const ItemValueRow* row = valueRow(values, item);
  if (!row) return {};
  // With an empty type, left(1) is empty too and the value stands alone.
  return row->type.left(1).toLower() + row->value;
}

QString itemSource(const DialogPage& page, int item) {
  const ItemValueRow* row = valueRow(page.values, item);
  // Any non-empty row source wins, including the "None" that fillOpeningSources writes, so token 8
  // shows only while the row has no source.
  if (row && !row->source.isEmpty()) return row->source;
  return item >= 1 && item <= page.items.size() ? page.items[item - 1].source() : QString();
}

ItemValueDisplay itemValueDisplay(const DialogPage& page, int item, bool showValues) {
  ItemValueDisplay shown;
  if (item < 1 || item > page.items.size()) return shown;
  const std::optional<ItemKind> kind = page.items[item - 1].kind();
  if (!kind) return shown;
  const ItemValueRow* row = valueRow(page.values, item);
  switch (*kind) {
    case ItemKind::CheckBox: shown.state = checkBoxState(row); break;
    case ItemKind::Radio: shown.state = radioState(row); break;
    case ItemKind::Combo: {
      const QString source = itemSource(page, item) + u'/';
      const QString v = itemValueText(page.values, item);
      // The tooltip carries the value in both modes: source "Parts" and value "i5" give
      // "Parts/i5", while the field without values shows "Parts/".
      shown.toolTip = source + v;
      shown.fieldText = showValues ? source + v : source;
      break;
    }
    case ItemKind::List:
      shown.fieldText = shown.toolTip = itemSource(page, item);
      break;
    // An image reads its token directly, because fillOpeningSources sets the row source of images
    // to "None".
    case ItemKind::Image: shown.toolTip = page.items[item - 1].source(); break;
    default:
      if (isEditBox(*kind)) {
        shown.toolTip = editValueText(page.values, item);
        // An Integer item with "i5" shows "I/i5" with values and "Integer" without; the tooltip is
        // filled first because the field text reuses it.
        shown.fieldText = editKindName(*kind, showValues) + (showValues ? shown.toolTip : QString());
      }
      break;
  }
  return shown;
}

ValueState itemValueState(const DialogPage& page, int item, const SourceJudge& judge) {
  const std::optional<Judged> judged = judgeItem(page, item, judge);
  if (!judged) return ValueState::Normal;
  if (judged->wrong) return ValueState::Wrong;
  return judged->entered ? ValueState::Normal : ValueState::Missing;
}

ItemsCheck checkAllItems(const DialogPage& page, const SourceJudge& judge) {
  ItemsCheck check;
  for (int item = 1; item <= page.items.size(); ++item) {
    const std::optional<Judged> judged = judgeItem(page, item, judge);
    if (!judged) continue;
    // A wrong item clears only allValid, so allEntered speaks just of items that are missing and
    // not wrong. A page without judged items leaves both true.
    if (judged->wrong) check.allValid = false;
    else if (!judged->entered) check.allEntered = false;
  }
  return check;
}

ValueState shownValueState(const DialogPage& page, int item, const SourceJudge& judge, const DisplayOptions& options) {
  // With judging off, neither catalogue callback is called.
  return options.judgeValues ? itemValueState(page, item, judge) : ValueState::Normal;
}

}  // namespace zelmo::designer
