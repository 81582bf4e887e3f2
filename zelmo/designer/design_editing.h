// What the designer window's commands do to the dialog-page model: inserting and deleting items,
// the page count, moving an item to a page, the property boxes and mouse drags kept on the page.
#pragma once

#include "zelmo/designer/page_geometry.h"

#include <optional>
#include <vector>

namespace zelmo::designer {

// How much of an item stays on the surface at the far edges, so that it can always be grabbed.
inline constexpr int kVisibleEdge = 240;
// The largest x and y an edit puts an item at, and the largest length, in designer units.
inline constexpr int kMaxItemX = (kSurfaceWidth - kSurfaceOrigin - kVisibleEdge) / kTwipsPerUnit;
inline constexpr int kMaxItemY = (kSurfaceHeight - kSurfaceOrigin - kControlHeight) / kTwipsPerUnit;
inline constexpr int kMaxItemLength = (kSurfaceWidth - kSurfaceOrigin) / kTwipsPerUnit;

// The kind a palette key inserts ("ED", "EI", "ESQ", "ES", "CH", "RA", "CO", "LI", "IM");
// nullopt for any other key.
std::optional<ItemKind> paletteKind(QStringView key);

// Appends a new item of the kind on a designer page (0: hidden) with an empty caption and an
// empty value row; its zero lengths ask for default widths. Its row gets its own place: the
// first free room (freePlace) among the items of that page as they stand, so that it covers none
// of them; standing holds their controls, one entry per item (nullopt for items without
// controls). Returns its number (from 1).
int insertItem(DialogPage& page, ItemKind kind, int onPage, const QList<std::optional<ItemControls>>& standing = {});

// Removes item k (from 1) with its caption and value; the later items move up a number.
bool deleteItem(DialogPage& page, int item);

// The whole number a box text begins with (blanks, a sign and digits), 0 when it holds none;
// far numbers are held at the 16-bit range.
int boxNumber(QStringView text);

// Confirms the page-count box: a count below 0 becomes 0 and one above 99 becomes 99; the page
// lists are lengthened with pages without caption (prompt 0) as needed, never shortened.
// Returns the count.
int applyPageCount(DialogPage& page, int typed);

// Moves item k to a designer page (0: hidden), where it is placed automatically. False when
// it stands there already.
bool moveItemToPage(DialogPage& page, int item, int toPage);

// The four property boxes of the selected item and the row token each one edits.
enum class PropertyBox { X, Y, LabelLength, EditLength };

// Stores a box's number in item k's row: a negative number becomes 0, positions and lengths are
// held on the design surface, and a list's length of 500 units (its default width) is stored as 0.
// Returns the number the box shows afterwards, or nullopt when the box does not apply to the
// item (an image's lengths follow its bitmap) and nothing was stored.
std::optional<int> applyBox(DialogPage& page, int item, PropertyBox box, int value);

// The item parts the mouse drags, each with its own rules.
enum class DragPart { Caption, ListCaption, EditField, ComboField, ComboArrow, ListField, CheckOrRadio, Image };
enum class DragMode { Move, Resize };

// An item's controls shifted, when they stand beyond an edge, so that the item's caption (an
// image's box) stays on the design surface; coordinates in twips from the surface's origin.
ItemControls keptOnSurface(ItemControls controls);

// Which button drags a part: the right one for check boxes and radio buttons, else the left.
Qt::MouseButton dragButton(DragPart part);
// The mode a press at x twips inside a part of that width starts: the right-most 48 twips of a
// caption, an edit field, a list or an image resize, a combo's arrow always does.
DragMode dragModeAt(DragPart part, int x, int width);

struct BoxWrite {
  PropertyBox box;
  int value;
  bool operator==(const BoxWrite&) const = default;
};
// What a mouse movement of (dx, dy) twips since the drag start writes into the boxes; nothing
// below the threshold. control is the pressed part, captionWidth the width of the item's caption,
// comboWidth the combo field's width (for the arrow).
std::vector<BoxWrite> dragWrites(DragPart part, DragMode mode, const TwipRect& control, int captionWidth, int comboWidth,
                                 int dx, int dy);

}  // namespace zelmo::designer
