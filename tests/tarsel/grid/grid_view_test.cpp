// The grid widget under the offscreen platform: hidden columns, sort marks from header clicks,
// the forces menu only on force columns, the profile editor of "spec" rows, the cell editors
// that write only the user's changes, and the handle signal the highlighting follows.
#include <gtest/gtest.h>

#include "platform/db/reader.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tests/support/qt_printers.h"
#include "tests/tarsel/reports/own_database.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <memory>

namespace {

using tarsel::GridModel;
using tarsel::GridView;

struct GridViewFixture : reports_testing::OwnDatabaseFile {
  GridViewFixture() {
    addCategories({{"-", "", ""}, {"Beam", "Балки", "Балка"}});
    const QStringList columns{"sortt", "mp", "ismp", "typ", "mname", "HANDLER", "BE_PL", "PROFILE", "WEIGHT"};
    addRow(columns, {1, "10", "1", "Beam", "К10", "A1", "beam", "30Б1", 10.0});
    addRow(columns, {2, "10", "0", "", "", "A2", "spec", "Труба", 2.0});
    addRow(columns, {3, "2", "1", "Beam", "К2", "B1", "beam", "20Б1", 5.0});
    model.open(*own);
    view.setGridModel(&model);
    view.resize(900, 300);
    view.show();
  }
  GridModel model;
  GridView view;
};

TEST(GridView, HiddenColumnsAndSortMarks) {
  GridViewFixture f;
  EXPECT_TRUE(f.view.isColumnHidden(f.model.columnOfField("HANDLER")));
  EXPECT_TRUE(f.view.isColumnHidden(f.model.columnOfField("PROFCLASS")));
  EXPECT_FALSE(f.view.isColumnHidden(f.model.columnOfField("mname")));
  // A new read opens the model again: the hidden columns stay hidden.
  f.model.close();
  f.model.open(*f.own);
  EXPECT_TRUE(f.view.isColumnHidden(f.model.columnOfField("HANDLER")));
  EXPECT_FALSE(f.view.isColumnHidden(f.model.columnOfField("mname")));
  EXPECT_FALSE(f.view.horizontalHeader()->isSortIndicatorShown());

  int releases = 0;
  f.view.releaseFilterAndGrouping = [&] { ++releases; };
  const int mark = f.model.columnOfField("mname");
  f.view.columnClick(mark);
  f.view.columnClick(mark);  // twice sorts once
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(f.view.horizontalHeader()->isSortIndicatorShown());
  EXPECT_EQ(f.view.horizontalHeader()->sortIndicatorSection(), mark);
  EXPECT_EQ(f.model.text(0, "mname"), "К2");
  // Columns without a sort do nothing.
  f.view.columnClick(f.model.columnOfField("NOTE"));
  EXPECT_EQ(releases, 1);
}

TEST(GridView, ForcesMenuOnlyOnForceColumns) {
  GridViewFixture f;
  f.view.setCurrentIndex(f.model.index(0, f.model.columnOfField("PROFILE")));
  EXPECT_FALSE(f.view.popupAllowed());
  f.view.setCurrentIndex(f.model.index(0, f.model.columnOfField("USILN")));
  EXPECT_TRUE(f.view.popupAllowed());
  // "Включить" writes "*" into USILM of the row.
  QAction* include = f.view.PopupMenu1()->findChild<QAction*>("N14");
  ASSERT_TRUE(include);
  include->trigger();
  EXPECT_EQ(f.own->scalar("SELECT USILM FROM allm WHERE sortt = 1").toString(), "*");
}

TEST(GridView, ProfileEditorAndHandleSignals) {
  GridViewFixture f;
  QStringList handles;
  int catalogue = 0;
  QObject::connect(&f.view, &GridView::currentHandleChanged, [&](const QString& h) { handles << h; });
  QObject::connect(&f.view, &GridView::catalogueRequested, [&] { ++catalogue; });
  const int profile = f.model.columnOfField("PROFILE");
  f.view.setCurrentIndex(f.model.index(0, profile));
  f.view.setCurrentIndex(f.model.index(0, f.model.columnOfField("NOTE")));
  EXPECT_TRUE(handles.isEmpty());  // the grid stood on A1's row since the model was read

  const auto doubleClick = [&](int row) {
    const QPointF at = f.view.visualRect(f.model.index(row, profile)).center();
    QMouseEvent event(QEvent::MouseButtonDblClick, at, f.view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &event);
  };
  doubleClick(0);  // a beam: the catalogue
  EXPECT_EQ(catalogue, 1);
  EXPECT_EQ(f.model.profileEditorRow(), -1);
  doubleClick(1);  // a special part: the editor in the grid
  EXPECT_EQ(f.model.profileEditorRow(), 1);
  EXPECT_TRUE(f.model.flags(f.model.index(1, profile)) & Qt::ItemIsEditable);
  f.view.setCurrentIndex(f.model.index(2, profile));  // moving on switches it off
  EXPECT_EQ(f.model.profileEditorRow(), -1);
  EXPECT_EQ(handles, (QStringList{"A2", "B1"}));
}

TEST(GridView, PendingEditIsPostedByFinishEdit) {
  GridViewFixture f;
  const QModelIndex note = f.model.index(2, f.model.columnOfField("NOTE"));
  f.view.setCurrentIndex(note);
  f.view.edit(note);
  auto* editor = f.view.viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  editor->setText("узел 3");
  f.view.finishEdit();
  EXPECT_EQ(f.own->scalar("SELECT NOTE FROM allm WHERE sortt = 3").toString(), "узел 3");
  EXPECT_FALSE(f.view.isPersistentEditorOpen(note));
}

// Every cell of allm, row by row, as text ("<null>" for Null).
QStringList allmCells(platform::db::Connection& own) {
  platform::db::Reader r(own, "SELECT * FROM allm ORDER BY rowid");
  QStringList cells;
  while (r.next())
    for (int i = 0; i < r.columnCount(); ++i) cells << (r.isNull(i) ? QString("<null>") : r.text(i));
  return cells;
}

TEST(GridView, PickListCellsChangeOnlyByTheUsersChoice) {
  GridViewFixture f;
  const QStringList columns{"sortt", "mp", "ismp", "typ", "mname", "HANDLER", "BE_PL", "MATER", "COVER", "ESKIZ", "NOTE"};
  f.addRow(columns, {4, "4", "1", "", "К4", "C1", "plate", "", "", "", "узел"});  // empty values
  f.addRow(columns, {5, "5", "1", "EndPlate", "К5", "D1", "plate", "S999", "П_25", "Unknown", ""});  // not in the lists
  f.model.close();
  f.model.open(*f.own);
  f.model.setMaterials({"1", "2"}, {"С245", "С345"});
  int posted = 0;
  QObject::connect(&f.model, &GridModel::rowPosted, [&] { ++posted; });
  QAbstractItemDelegate* delegate = f.view.itemDelegate();
  const QStringList before = allmCells(*f.own);

  // Opened and left as it opened: a box with no item chosen (the cell's text shown as it is)
  // and nothing written.
  const struct {
    int row;
    const char* field;
    const char* shown;
  } unlisted[] = {{3, "role", ""},     {4, "role", ""},       {3, "mater_rn", ""}, {4, "mater_rn", ""},
                  {4, "MATER", "S999"}, {4, "COVER", "П_25"}, {4, "ESKIZ", "Unknown"}};
  for (const auto& c : unlisted) {
    SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.row));
    const QModelIndex cell = f.model.index(c.row, f.model.columnOfField(c.field));
    std::unique_ptr<QWidget> editor(delegate->createEditor(f.view.viewport(), QStyleOptionViewItem(), cell));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(box);
    ASSERT_GT(box->count(), 0);
    delegate->setEditorData(box, cell);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), QString::fromUtf8(c.shown));
    delegate->setModelData(box, &f.model, cell);
  }
  // A listed value chosen again, and a typed-in cell left as it was, write nothing either.
  const auto leave = [&](int row, const char* field, const std::function<void(QWidget*)>& choose) {
    const QModelIndex cell = f.model.index(row, f.model.columnOfField(field));
    std::unique_ptr<QWidget> editor(delegate->createEditor(f.view.viewport(), QStyleOptionViewItem(), cell));
    delegate->setEditorData(editor.get(), cell);
    choose(editor.get());
    delegate->setModelData(editor.get(), &f.model, cell);
  };
  leave(0, "role", [](QWidget* e) { qobject_cast<QComboBox*>(e)->setCurrentText("Балка"); });
  leave(3, "NOTE", [](QWidget*) {});
  leave(3, "KMNAME", [](QWidget*) {});  // Null shows as empty
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(allmCells(*f.own), before);

  // What the user picks is written.
  leave(4, "role", [](QWidget* e) { qobject_cast<QComboBox*>(e)->setCurrentText("Балка"); });
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(f.own->scalar("SELECT typ FROM allm WHERE sortt = 5").toString(), "Beam");
}

TEST(GridView, ShowsTheCurrentRowWithoutTheFocus) {
  GridViewFixture f;
  EXPECT_EQ(f.view.currentRow(), 0);  // a freshly read model stands on its first row
  f.model.setLook({false, 0});  // every row white
  f.view.clearFocus();
  // Moved by the program (as Model->List does) onto a custom-drawn cell of the last row.
  f.view.setCurrentIndex(f.model.index(0, f.model.columnOfField("mname")));
  f.view.selectRow(2);
  ASSERT_EQ(f.view.currentRow(), 2);
  const QImage image = f.view.viewport()->grab().toImage();
  const QColor mark = f.view.palette().color(QPalette::Active, QPalette::Highlight);
  const auto topOf = [&](int row, const char* field) {
    const QRect cell = f.view.visualRect(f.model.index(row, f.model.columnOfField(field)));
    return image.pixelColor(cell.center().x(), cell.top());
  };
  EXPECT_EQ(topOf(2, "KMNAME"), mark);
  EXPECT_EQ(topOf(2, "mname"), mark);
  EXPECT_NE(topOf(0, "KMNAME"), mark);
  EXPECT_NE(topOf(1, "KMNAME"), mark);
}

TEST(GridView, PaintsOffscreen) {
  GridViewFixture f;
  const QImage image = f.view.grab().toImage();
  EXPECT_FALSE(image.isNull());
  const auto artifacts = testing_support::binaryDir() / "artifacts";
  std::filesystem::create_directories(artifacts);
  image.save(QString::fromStdString((artifacts / "grid_view.png").string()));
}

}  // namespace
