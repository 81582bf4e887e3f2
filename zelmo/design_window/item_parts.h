// How one dialog item looks on the designer's surface: up to three painted parts (caption, value
// and the combo's arrow or the list's picture) that take no focus and toggle nothing by
// themselves; the designer window handles their mouse events.
#pragma once

#include "zelmo/designer/dialog_page.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace zelmo::design_window {

using designer::ItemKind;

enum class PartRole { Caption, Value, Extra };

// What a part shows.
struct PartLook {
  QString text;
  QColor back;          // invalid: the window colour
  QColor fore;          // invalid: the window-text colour
  int state = 0;        // check box: 0 clear, 1 ticked, 2 grey; radio: 0 or 1
  QImage picture;       // image items
  QString tooltip;
};

class ItemPart : public QWidget {
  Q_OBJECT
 public:
  ItemPart(int item, PartRole role, ItemKind kind, QWidget* surface);

  int item() const { return item_; }
  PartRole role() const { return role_; }
  ItemKind kind() const { return kind_; }
  void setLook(const PartLook& look);
  const PartLook& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int item_;
  PartRole role_;
  ItemKind kind_;
  PartLook look_;
};

// The parts of one item, created on the surface (no caption part for an image, no third part
// but for combo boxes and lists).
struct ItemParts {
  ItemPart* caption = nullptr;
  ItemPart* value = nullptr;
  ItemPart* extra = nullptr;
};
ItemParts createItemParts(QWidget* surface, int item, ItemKind kind);

}  // namespace zelmo::design_window
