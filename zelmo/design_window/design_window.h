// The dialog-page designer window: the palette, the page tabs and page count, the design surface
// with its items, the display options, the property boxes of the selected item and the three
// closing buttons. It edits the model it is given and leaves a result for the write-back.
#pragma once

#include "zelmo/designer/design_editing.h"
#include "zelmo/designer/item_display.h"
#include "zelmo/designer_ui/page_widgets.h"
#include "zelmo/designer_ui/source_pickers.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::design_window {

using designer::DialogPage;
using designer::ItemKind;
using designer::LabelMode;
using designer::PropertyBox;
using designer_ui::ItemPartWidget;
using PartRole = designer_ui::ItemPart;

// A caption chosen in the caption picker: its prompt number (-1 hides a page) and its text.
struct PickedCaption {
  int number = 0;
  QString text;
};
// A combo box's source ("Database.Table" or "Table") and the chosen record key ("" for none).
struct PickedComboValue {
  QString source;
  QString key;
};

// What the window needs of the rest of Zelmo. Every picker may be empty: the double-click then
// does nothing. A picker answers nullopt when the user cancelled.
struct DesignerServices {
  std::function<QString(int)> caption;        // caption texts by number
  std::function<QString(int)> message;        // message texts by number
  std::function<QString(int)> promptCaption;  // the caption text of a prompt number
  bool judgeValues = false;                   // section Q was loaded: values are shown and judged
  designer::SourceJudge judge;
  designer::DesignerColours colours;
  std::function<QImage(int key)> bitmap;
  std::function<std::optional<PickedCaption>(const PickedCaption& current)> pickCaption;
  // The old typed value ("i7") and the item's kind; answers the new value and its kind.
  std::function<std::optional<designer_ui::TypedValue>(const QString& typedValue, designer::ValueKind kind)> pickValue;
  std::function<std::optional<PickedComboValue>(const PickedComboValue& current)> pickCombo;
  std::function<std::optional<QString>(const QString& table)> pickListTable;
  std::function<std::optional<int>(int key)> pickBitmap;
  platform::settings::SettingsStore* settings = nullptr;  // the window's last place
};

enum class DesignResult { Cancelled = 0, WriteDA = 1, WriteQDA = 2 };

class DesignWindow : public QDialog {
  Q_OBJECT
 public:
  DesignWindow(DialogPage& page, DesignerServices services, QWidget* parent = nullptr);
  ~DesignWindow() override;

  DesignResult designResult() const { return result_; }
  int currentPage() const { return currentPage_; }
  int selectedItem() const { return selected_; }
  int pageCount() const { return page_.pages.pageCount; }
  QWidget* surface() const { return surface_; }
  // The part of item k on the shown page, or nullptr.
  ItemPartWidget* part(int item, PartRole role) const;
  QLineEdit* box(PropertyBox box) const { return boxes_[int(box)]; }
  QLineEdit* pageCountBox() const { return pageCountBox_; }
  QAction* paletteAction(const QString& key) const;
  QLabel* pageTab(int page) const;  // 0 is "Hide Items"
  QMenu* popupMenu() const { return popup_; }
  // Clicks the page tab: the page is shown and the selection dropped.
  void showPage(int page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  struct Drag {
    bool active = false;
    designer::DragPart part = designer::DragPart::Caption;
    designer::DragMode mode = designer::DragMode::Move;
    QPoint start;  // twips in the pressed part
    Qt::MouseButton button = Qt::LeftButton;
  };

  void buildWindow();
  void buildPalette(QGroupBox* tools);
  void buildTabs();
  void applyLayout();
  void lookUpCaptions();

  // The surface: the widgets of every item, their texts and colours by the display options.
  void buildItems();
  void refreshItems();
  // Where an item's widgets stand, in twips from the surface's origin.
  designer::ItemControls controlsOf(int item) const;
  void refreshTitleAndTabs();

  void select(int item);
  void dropSelection();
  void fillBoxes();
  void writeBox(PropertyBox box, int value);
  void onBoxTyped(PropertyBox box, const QString& text);
  void onFocusChanged(QWidget* old, QWidget* now);

  void insertItem(const QString& key);
  void deleteSelected();
  void confirmPageCount();
  void nullValues();
  void showPopup(int item);
  void moveSelectedToPage(int page);
  void giveSelectedOrder(int order);

  void onPress(ItemPartWidget& part, QMouseEvent* event);
  void onMove(ItemPartWidget& part, QMouseEvent* event);
  void onRelease(ItemPartWidget& part, QMouseEvent* event);
  void onDoubleClick(ItemPartWidget& part);
  void setClickedValue(int item, int state);
  void pickItemCaption(int item);
  void pickPageCaption(int page);
  // Asks a combo or list item for its source (a combo also for its key); false when cancelled.
  bool pickSource(int item);
  void pickItemValue(int item);

  void closeWithValues();
  // Before OK removes the items on pages beyond the page count: names them and asks. False
  // keeps the window open.
  bool confirmRemovedItems();

  DialogPage& page_;
  DesignerServices services_;
  DesignResult result_ = DesignResult::Cancelled;
  LabelMode labelMode_ = LabelMode::Captions;
  bool valueDisplay_ = true;
  bool fixValues_ = true;
  int currentPage_ = 0;
  int selected_ = 0;
  bool titleHighlighted_ = false;
  Drag drag_;
  std::unique_ptr<designer_ui::PageWidgets> items_;

  QGroupBox* tools_ = nullptr;
  QToolBar* palette_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QLabel* pageCountLabel_ = nullptr;
  QLineEdit* pageCountBox_ = nullptr;
  QFrame* designArea_ = nullptr;
  QLabel* title_ = nullptr;
  QList<QLabel*> fixedTabs_;  // "Properties", "Update"
  QList<QLabel*> tabs_;       // 0 "Hide Items", then pages 1..N
  QWidget* surface_ = nullptr;
  QGroupBox* labelFrame_ = nullptr;
  QGroupBox* valueFrame_ = nullptr;
  QRadioButton* labelOptions_[3] = {};
  QRadioButton* valueOptions_[2] = {};
  QCheckBox* fixValuesBox_ = nullptr;
  QLabel* boxLabels_[4] = {};
  QLineEdit* boxes_[4] = {};
  QPushButton* nullButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* okQButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QMenu* popup_ = nullptr;
};

}  // namespace zelmo::design_window
