// What the designer shows of an item: its caption in each label mode, its value text, the state
// of check boxes and radio buttons, and whether its value is wrong, missing or fine.
#pragma once

#include "zelmo/designer/dialog_page.h"

#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelmo::designer {

// The label display modes "C" (caption texts), "N" (prompt numbers) and "O" (order numbers).
enum class LabelMode { Captions, PromptNumbers, OrderNumbers };
// The mode of its letter; nullopt for another text.
std::optional<LabelMode> labelMode(QStringView code);

// The dialog's title line in a mode ("O" shows 0).
QString titleText(const DialogPageList& pages, LabelMode mode);
// Page tab `page` (from 1) in a mode.
QString pageTabText(const DialogPageList& pages, int page, LabelMode mode);
// The caption of item `item` (from 1) in a mode.
QString itemCaptionText(const DialogPage& page, int item, LabelMode mode);

// An item's value text: the lower-cased first letter of its type and its value ("i5"; an SQL
// value has the letter "s"); empty when the item has no value row.
QString itemValueText(const ItemValues& values, int item);
// The source an item's widgets show: its value row's source when it has one, else token 8.
QString itemSource(const DialogPage& page, int item);

// The state a check box or radio button shows.
enum class CheckState { Off = 0, On = 1, Grayed = 2 };

// The texts and state an item's value widget shows.
struct ItemValueDisplay {
  QString fieldText;  // edit box, combo or list field
  QString toolTip;    // of the value widget and its caption
  CheckState state = CheckState::Grayed;  // check box and radio button
};
// With showValues ("Value from Q") the edit boxes show their values, otherwise their types.
ItemValueDisplay itemValueDisplay(const DialogPage& page, int item, bool showValues);

// How an item's value fits the item.
enum class ValueState { Normal, Wrong, Missing };

// What judging needs of the table catalogue: whether a combo source can feed a combo box, and
// whether a list's table is catalogued.
struct SourceJudge {
  std::function<bool(const QString& comboSource)> comboUsable;
  std::function<bool(const QString& listTable)> listCatalogued;
};
// Whether item `item`'s value is wrong, missing or fine (images and items without widgets are
// always fine).
ValueState itemValueState(const DialogPage& page, int item, const SourceJudge& judge);

// Before section Q is saved: are all values valid and all entered? Images are not tested.
struct ItemsCheck {
  bool allValid = true;
  bool allEntered = true;
};
ItemsCheck checkAllItems(const DialogPage& page, const SourceJudge& judge);

// The designer's colours as the settings keep them (red in the low byte).
struct DesignerColours {
  uint32_t wrongBack = 255;
  uint32_t wrongText = 65535;
  uint32_t missingBack = 65280;
  uint32_t missingText = 0;
};

// What the page widgets show: the label mode, values or types, whether values are judged
// (section Q was loaded for the designer), the colours and the selected item (0: none).
struct DisplayOptions {
  LabelMode labels = LabelMode::Captions;
  bool showValues = true;
  bool judgeValues = false;
  DesignerColours colours;
  int selectedItem = 0;
};

// The state colours an item shows: nothing is judged without judgeValues.
ValueState shownValueState(const DialogPage& page, int item, const SourceJudge& judge, const DisplayOptions& options);

}  // namespace zelmo::designer
