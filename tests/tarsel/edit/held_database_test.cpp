// Every way Tarsel writes its own database, with the database held by another program (the
// add-on writing it, a second Tarsel editing the catalogue): no exception leaves the editor or
// the button, a box says in Russian which file and why, nothing is half written, the rows show
// what is stored, and the same write works once the other program lets go.
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/db.h"
#include "platform/registry/registry.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/edit/auto_marking_command.h"
#include "tarsel/edit/auto_marking_dialog.h"
#include "tarsel/edit/catalogue_window.h"
#include "tarsel/edit/categories_dialog.h"
#include "tarsel/edit/edit_commands.h"
#include "tarsel/edit/record_table_model.h"
#include "tarsel/edit/settings_dialogs.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/program_state.h"
#include "tests/support/database_states.h"
#include "tests/support/modal_answer.h"
#include "tests/support/sample_installation.h"
#include "tests/support/stranger_database.h"

using namespace tarsel;

namespace {

// The rows of the tables Tarsel's editors write, read with plain SQLite.
std::string writtenTables(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    for (const char* table : {"allm", "categs", "funcpref", "config"}) {
      sqlite3_stmt* rows = nullptr;
      sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table + " ORDER BY rowid").c_str(), -1, &rows, nullptr);
      while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(rows); ++i) {
          const auto* text = sqlite3_column_text(rows, i);
          out += text ? reinterpret_cast<const char*>(text) : "<null>";
          out += '|';
        }
        out += '\n';
      }
      sqlite3_finalize(rows);
    }
  }
  sqlite3_close(db);
  return out;
}

struct Tarsel {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  ProgramState state;
  GridModel grid;
  GridView view;
  int posted = 0;

  Tarsel() {
    state.startUp(platform::registry::Registry::fromEnvironment(),
                  QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + '/');
    // The window installs the same wording of errors for every command's guard.
    platform::ui::setErrorText([](const std::exception& e) { return errorText(e); });
    state.ADOCmdb->executeScript(
        "DELETE FROM allm;"
        "INSERT INTO allm (sortt, mp, ismp, typ, HANDLER, MHANDLE, mprefix_mpn, SPN, mname, BE_PL, MATER) VALUES "
        "(1, '2', '1', 'Beam', 'A1', 'A1', 'Б2', '1', 'Б9', 'beam', 'С245'), (2, '2', '0', 'Beam', 'A2', 'A1', 'Б2', '5', '', 'beam', 'С245'),"
        "(3, '1', '1', 'Column', 'C1', 'C1', 'К1', '1', 'А1', 'beam', 'С245'), (4, '2', '0', 'Beam', 'A3', 'A1', 'Б2', '5', '', 'beam', 'С245');");
    grid.open(*state.ADOCmdb);
    view.setGridModel(&grid);
    QObject::connect(&grid, &GridModel::rowPosted, [this] { ++posted; });
  }
  ~Tarsel() { grid.close(); }

  std::filesystem::path file() const { return state.ADOCmdb->file(); }

  // vorek.mdb replaced by a copy renamed over it (a restore by a file manager), or deleted,
  // while it is open.
  void moveTheFileAway(bool replaced) {
    const std::filesystem::path path = file();
    if (!replaced) {
      std::filesystem::remove(path);
      return;
    }
    const std::filesystem::path copy = path.parent_path() / "copy.mdb";
    state.ADOCmdb->execute("VACUUM INTO ?", {QString::fromStdString(copy.string())});
    std::filesystem::rename(copy, path);
  }

  // Types or picks a value in a cell's editor and closes it, as the user does.
  void editCell(int row, const char* field, const std::function<void(QWidget*)>& choose) {
    const QModelIndex cell = grid.index(row, grid.columnOfField(field));
    QAbstractItemDelegate* delegate = view.itemDelegateForIndex(cell);
    std::unique_ptr<QWidget> editor(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), cell));
    delegate->setEditorData(editor.get(), cell);
    choose(editor.get());
    delegate->setModelData(editor.get(), &grid, cell);
  }

  QString roleOtherThan(int row) const {
    for (const QString& name : grid.pickList(grid.columnOfField("role")))
      if (!name.isEmpty() && name != grid.text(row, "role")) return name;
    return {};
  }
};

// Tarsel's main window over the sample installation, its grid showing these rows of allm (the
// values of sortt, mp, ismp, typ, HANDLER, MHANDLE, mprefix_mpn, SPN, mname, BE_PL, MATER) and
// its commands enabled as after a read of the model.
struct MainWindowWithRows {
  testing_support::SampleInstallation sample;
  TFall window{platform::registry::Registry::fromEnvironment(),
               QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + '/'};

  explicit MainWindowWithRows(const char* rows) {
    platform::db::Connection& own = *window.state().ADOCmdb;
    own.executeScript(QStringLiteral("DELETE FROM allm; INSERT INTO allm (sortt, mp, ismp, typ, HANDLER, MHANDLE, mprefix_mpn, SPN, "
                                     "mname, BE_PL, MATER) VALUES %1;")
                          .arg(QString::fromUtf8(rows)));
    window.gridModel()->open(own);
    window.EnableCommands(10);
  }
  ~MainWindowWithRows() { window.gridModel()->close(); }
};

// The categories dialog over Tarsel's database, saving as the command does.
struct ChangedCategories {
  explicit ChangedCategories(Tarsel& t) {
    for (const QString& line : t.state.RoleNames) keys << line.section('=', 0, 0), names << line.section('=', 1);
    dialog = std::make_unique<TFcateg>(*t.state.ADOCmdb, names, QString());
    dialog->save = [this, &t](const CategoryTree& tree) { rebuildCategs(*t.state.ADOCmdb, tree, keys, names); };
  }
  // Puts the second category before the first and shows the dialog; false when there are not two.
  bool change() {
    QTreeWidget& tree = *dialog->TreeView1;
    if (tree.topLevelItemCount() < 2 || !dialog->moveBefore(tree.topLevelItem(1), tree.topLevelItem(0))) return false;
    moved = dialog->tree();
    dialog->show();
    return true;
  }

  QStringList keys, names;
  std::unique_ptr<TFcateg> dialog;
  CategoryTree moved;
};

// Boxes recorded as the others are, with a look at the window behind each as it appears.
class WatchingUi : public platform::ui::ScriptedUi {
 public:
  std::function<void()> onBox;
  platform::ui::MessageResult messageBox(const QString& text, const QString& title, platform::ui::Buttons buttons,
                                         platform::ui::Icon icon) override {
    if (onBox) onBox();
    return ScriptedUi::messageBox(text, title, buttons, icon);
  }
};

// Every way Tarsel writes its own database.
struct Writer {
  const char* what;
  std::function<void(Tarsel&)> write;
  // The writer opens a connection of its own to the file at the database's path.
  bool opensTheFileAgain = false;
};

std::vector<Writer> everyWriter() {
  return {
      {"typed Марка КМ",
       [](Tarsel& t) { t.editCell(0, "KMNAME", [](QWidget* e) { qobject_cast<QLineEdit*>(e)->setText("КМ-1"); }); }},
      {"Назначение from its pick list",
       [](Tarsel& t) {
         const QString role = t.roleOtherThan(0);
         t.editCell(0, "role", [&](QWidget* e) { qobject_cast<QComboBox*>(e)->setCurrentText(role); });
       }},
      {"forces menu",
       [](Tarsel& t) {
         t.view.setCurrentIndex(t.grid.index(1, t.grid.columnOfField("USILN")));
         t.view.PopupMenu1()->findChild<QAction*>("N14")->trigger();
       }},
      {"sort by a column click", [](Tarsel& t) { emit t.view.horizontalHeader()->sectionClicked(t.grid.columnOfField("mname")); }},
      {"grouping, as its command runs it", [](Tarsel& t) { platform::ui::guarded([&] { t.grid.GroupElements(); }); }},
      {"catalogue's choice applied",
       [](Tarsel& t) {
         PostedEdit edit;
         edit.property = "PROFMAT";
         t.grid.postEdit(0, {{"PROFILE", "20Б1"}, {"WEIGHT", QVariant()}}, edit);
       }},
      {"auto-marking without keeping names",
       [](Tarsel& t) {
         MarkingOptions o;
         o.keep = false;
         o.kmd = MarkingSource::HostNumbers;
         o.km = MarkingSource::HostNumbers;
         runAutoMarking(t.grid, t.state, o, false);
       }},
      {"marking prefix typed",
       [](Tarsel& t) {
         TFautomnew dialog(t.state);
         RecordTableModel& prefixes = dialog.prefixes();
         prefixes.setData(prefixes.index(0, prefixes.columnOf("PREFIX")), "ZZ");
       },
       true},
      {"marking prefix added", [](Tarsel& t) { TFautomnew(t.state).ToolButton1->trigger(); }, true},
      {"marking prefix deleted",
       [](Tarsel& t) {
         TFautomnew dialog(t.state);
         dialog.dxDBGrid1->setCurrentIndex(dialog.prefixes().index(0, 2));
         dialog.ToolButton2->trigger();
       },
       true},
      {"general settings OK",
       [](Tarsel& t) {
         TFconfig dialog(t.state, [] { return std::optional<QString>(); });
         if (dialog.ChBprt->isChecked()) dialog.ChBprt->click();  // the session keeps it when the database refuses it
         dialog.Bok->click();
       }},
  };
}

// The boxes that name the database.
QStringList databaseBoxes(const Tarsel& t) {
  QStringList texts;
  for (const auto& box : t.ui.shown())
    if (box.text.contains("vorek.mdb")) texts << box.text;
  return texts;
}

}  // namespace

TEST(TarselHeldDatabase, EveryWriterTellsTheLockAndWritesNothingHalf) {
  const std::vector<Writer> cases = everyWriter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tarsel t;
    const std::string stored = writtenTables(t.file());
    const QString shownKm = t.grid.text(0, "KMNAME"), shownRole = t.grid.text(0, "role"), shownMark = t.grid.text(0, "mname");
    {
      testing_support::HeldDatabase held(t.file(), testing_support::HeldDatabase::Hold::Writing);
      // The lock is not let go meanwhile: no need to wait the busy timeout out.
      sqlite3_busy_timeout(platform::db::detail::handleOf(*t.state.ADOCmdb), 1);
      EXPECT_NO_THROW(c.write(t));
    }
    const QStringList boxes = databaseBoxes(t);
    ASSERT_EQ(boxes.size(), 1);
    const QString box = boxes[0];
    EXPECT_TRUE(box.contains("файл занят другой программой")) << box.toStdString();
    EXPECT_EQ(box.count("vorek.mdb"), 1) << box.toStdString();
    EXPECT_EQ(writtenTables(t.file()), stored);
    EXPECT_EQ(t.posted, 0);
    EXPECT_EQ(t.grid.text(0, "KMNAME"), shownKm);
    EXPECT_EQ(t.grid.text(0, "role"), shownRole);
    EXPECT_EQ(t.grid.text(0, "mname"), shownMark);
    EXPECT_EQ(t.grid.rowCount(), 4);

    // Once the other program lets go, the same write is stored.
    t.ui.clear();
    c.write(t);
    EXPECT_EQ(databaseBoxes(t), QStringList());
    EXPECT_NE(writtenTables(t.file()), stored);
  }
}

// What another program reading the file sees (the sqlite3 program, in a process of its own).
std::string shownBySqlite3(const std::filesystem::path& file) {
  const std::string command = "sqlite3 -readonly '" + file.string() + "' 'SELECT * FROM allm; SELECT * FROM categs; "
                              "SELECT * FROM funcpref; SELECT * FROM config; SELECT count(*) FROM main;' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) pclose(pipe);
  return out;
}

// vorek.mdb replaced by a copy renamed over it (a restore by a file manager), or deleted, while
// Tarsel has it open: every writer, the catalogue's editing too, refuses in Russian naming the
// file once and the cause; nothing shows as done or goes to the add-on, and the file now at the
// path stays as it was put there.
TEST(TarselMovedDatabase, EveryWriterRefusesOnceTheFileWasReplacedOrDeleted) {
  std::vector<Writer> cases = everyWriter();
  cases.push_back({"catalogue edited", [](Tarsel& t) {
                     TFprofmat catalogue(t.state);
                     catalogue.LocateProfile(QString(), QString(), 1);
                     catalogue.TBedit->trigger();
                     catalogue.profiles().setData(catalogue.profiles().index(0, 2), "Новый");
                   }});
  for (const bool replaced : {true, false}) {
    for (const auto& c : cases) {
      if (c.opensTheFileAgain) continue;  // it writes the file put there, or finds none
      SCOPED_TRACE(std::string(replaced ? "replaced, " : "deleted, ") + c.what);
      Tarsel t;
      const QString shownKm = t.grid.text(0, "KMNAME"), shownRole = t.grid.text(0, "role"), shownMark = t.grid.text(0, "mname");
      const std::filesystem::path file = t.file();
      std::string restored;
      t.moveTheFileAway(replaced);
      if (replaced) {
        restored = shownBySqlite3(file);
        ASSERT_NE(restored.find("Б9"), std::string::npos) << restored;
      }
      EXPECT_NO_THROW(c.write(t));
      const QStringList boxes = databaseBoxes(t);
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].contains("файл перемещён или удалён, пока был открыт")) << boxes[0].toStdString();
      EXPECT_EQ(boxes[0].count("vorek.mdb"), 1) << boxes[0].toStdString();
      EXPECT_EQ(t.posted, 0);
      EXPECT_EQ(t.grid.text(0, "KMNAME"), shownKm);
      EXPECT_EQ(t.grid.text(0, "role"), shownRole);
      EXPECT_EQ(t.grid.text(0, "mname"), shownMark);
      EXPECT_EQ(t.grid.rowCount(), 4);
      if (replaced)
        EXPECT_EQ(shownBySqlite3(file), restored);
      else
        EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
}

// Closing the categories with a change while the database is held keeps the dialog open with the
// user's tree; closing again once it is free stores it.
TEST(TarselHeldDatabase, CategoriesStayOpenWithTheUsersTreeUntilStored) {
  Tarsel t;
  ChangedCategories categories(t);
  const std::string stored = writtenTables(t.file());
  ASSERT_TRUE(categories.change());
  TFcateg& dialog = *categories.dialog;
  {
    testing_support::HeldDatabase held(t.file(), testing_support::HeldDatabase::Hold::Writing);
    sqlite3_busy_timeout(platform::db::detail::handleOf(*t.state.ADOCmdb), 1);
    EXPECT_NO_THROW(dialog.accept());
  }
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.tree(), categories.moved);
  EXPECT_EQ(writtenTables(t.file()), stored);
  ASSERT_EQ(t.ui.shown().size(), 1u);
  EXPECT_TRUE(t.ui.shown()[0].text.contains("файл занят другой программой")) << t.ui.shown()[0].text.toStdString();
  EXPECT_TRUE(t.ui.shown()[0].text.contains("Категории не сохранены")) << t.ui.shown()[0].text.toStdString();
  EXPECT_TRUE(t.ui.shown()[0].text.contains("нажмите «Закрыть» ещё раз, когда база освободится")) << t.ui.shown()[0].text.toStdString();

  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(loadCategoryTree(*t.state.ADOCmdb), categories.moved);
}

// Closing the categories with a change after vorek.mdb was replaced or deleted: trying again cannot
// store them, for the file Tarsel has open is gone from its path, so the box says that the
// program must be started again instead; the dialog keeps the user's tree.
TEST(TarselMovedDatabase, CategoriesSayToRestartRatherThanToCloseAgain) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "deleted");
    Tarsel t;
    ChangedCategories categories(t);
    ASSERT_TRUE(categories.change());
    t.moveTheFileAway(replaced);
    EXPECT_NO_THROW(categories.dialog->accept());
    EXPECT_TRUE(categories.dialog->isVisible());
    EXPECT_EQ(categories.dialog->tree(), categories.moved);
    ASSERT_EQ(t.ui.shown().size(), 1u);
    const std::string box = t.ui.shown()[0].text.toStdString();
    EXPECT_TRUE(t.ui.shown()[0].text.contains("файл перемещён или удалён, пока был открыт")) << box;
    EXPECT_TRUE(t.ui.shown()[0].text.contains("Категории не сохранены")) << box;
    EXPECT_TRUE(t.ui.shown()[0].text.contains("перезапустите программу")) << box;
    EXPECT_FALSE(t.ui.shown()[0].text.contains("ещё раз")) << box;
    EXPECT_EQ(t.ui.shown()[0].text.count("vorek.mdb"), 1) << box;
    // The file now at the path is spoken of only when there is one; a deleted file
    // is told as gone, with how to get it back.
    EXPECT_EQ(t.ui.shown()[0].text.contains("который теперь находится по этому пути"), replaced) << box;
    EXPECT_EQ(t.ui.shown()[0].text.contains("файла базы данных по этому пути больше нет"), !replaced) << box;
  }
}

// With the program's database unreadable, "Настройки базы профилей" says why, as start-up did,
// instead of opening an empty catalogue.
TEST(TarselHeldDatabase, TheCatalogueSaysWhyTheProgramsDatabaseIsNotOpen) {
  registerEditCommands();
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  const auto vorek = sample.hostRoot() / "Tavrina/Data/vorek.mdb";
  std::filesystem::remove(vorek);
  std::ofstream(vorek) << "not a database" << std::string(200, 'x');
  TFall window(platform::registry::Registry::fromEnvironment(),
               QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + '/');
  ASSERT_FALSE(window.state().ownDatabaseOpen());
  testing_support::whenModalShown("Fprofmat", [](QWidget& catalogue) { catalogue.close(); });  // should it open anyway
  window.command("TBbconfig")->trigger();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.startsWith("Не удалось открыть базу данных программы ")) << ui.shown()[0].text.toStdString();
  EXPECT_TRUE(ui.shown()[0].text.endsWith(": это не база данных")) << ui.shown()[0].text.toStdString();
}

// Another valid database in the place of vorek.mdb (one without Tarsel's tables): start-up says
// once, in one Russian sentence naming the file once, that it is not the program's database, and
// the program does not use it: no SQL is shown, and the file keeps its bytes, through the end of
// the program too.
TEST(TarselMovedDatabase, AnotherDatabaseInItsPlaceIsToldOnceWithoutSql) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi::install();
  const testing_support::StrangerDatabase stranger(sample.hostRoot() / "Tavrina/Data/vorek.mdb");
  {
    TFall window(platform::registry::Registry::fromEnvironment(),
                 QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + '/');
    EXPECT_FALSE(window.state().ownDatabaseOpen());
    const QString all = window.state().problems().join('\n');
    EXPECT_EQ(window.state().ownDatabaseFailure, all);
    EXPECT_EQ(all.count("vorek.mdb"), 1) << all.toStdString();
    EXPECT_TRUE(all.contains(": это не (или уже не) база данных программы: в ней нет таблицы \"categs\"")) << all.toStdString();
    for (const char* sql : {"SELECT", "DELETE", "no table", "no such table"}) EXPECT_FALSE(all.contains(sql)) << sql;
    EXPECT_EQ(stranger.changes(), "");
  }
  EXPECT_EQ(stranger.changes(), "");
}

// Grouping that the database refuses leaves the grouping button up, as nothing was grouped.
TEST(TarselHeldDatabase, RefusedGroupingLeavesItsButtonUp) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  MainWindowWithRows main(
      "(1, '2', '1', 'Beam', 'A1', 'A1', 'Б2', '1', 'Б9', 'beam', 'С245'), (2, '2', '0', 'Beam', 'A2', 'A1', 'Б2', '5', '', 'beam', 'С245'),"
      "(3, '2', '0', 'Beam', 'A3', 'A1', 'Б2', '5', '', 'beam', 'С245')");
  TFall& window = main.window;
  platform::db::Connection& own = *window.state().ADOCmdb;
  {
    testing_support::HeldDatabase held(own.file(), testing_support::HeldDatabase::Hold::Writing);
    sqlite3_busy_timeout(platform::db::detail::handleOf(own), 1);
    window.command("TBmhide2")->trigger();
  }
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.contains("файл занят другой программой")) << ui.shown()[0].text.toStdString();
  EXPECT_FALSE(window.command("TBmhide2")->isChecked());
  EXPECT_TRUE(window.command("TBvybmet")->isEnabled());
  EXPECT_EQ(window.gridModel()->rowCount(), 3);
}

// Auto-marking from the Модель menu that the database refuses: the hourglass of the run is gone
// by the time the box says why, as it is for a grid edit, so the user sees the box can be answered.
TEST(TarselHeldDatabase, RefusedAutoMarkingShowsItsBoxWithoutTheHourglass) {
  registerEditCommands();
  auto watching = std::make_unique<WatchingUi>();
  WatchingUi& ui = *watching;
  platform::ui::setCurrent(std::move(watching));
  MainWindowWithRows main(
      "(1, '2', '1', 'Beam', 'A1', 'A1', 'Б2', '1', 'Б9', 'beam', 'С245'), (2, '1', '1', 'Column', 'C1', 'C1', 'К1', '1', 'А1', 'beam', 'С245')");
  TFall& window = main.window;
  platform::db::Connection& own = *window.state().ADOCmdb;
  QList<bool> hourglassAtBox;
  ui.onBox = [&] { hourglassAtBox << (QApplication::overrideCursor() != nullptr); };
  testing_support::whenModalShown("Fautomnew", [](QWidget& shown) {
    auto& dialog = static_cast<TFautomnew&>(shown);
    dialog.CBkeep->setChecked(false);
    dialog.CBkmd->setChecked(true);
    dialog.RBkmdvlk->setChecked(true);
    dialog.accept();
  });
  {
    testing_support::HeldDatabase held(own.file(), testing_support::HeldDatabase::Hold::Writing);
    sqlite3_busy_timeout(platform::db::detail::handleOf(own), 1);
    window.command("TBautomark")->trigger();
  }
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.contains("файл занят другой программой")) << ui.shown()[0].text.toStdString();
  EXPECT_TRUE(ui.shown()[0].text.contains("Автомаркировка не выполнена")) << ui.shown()[0].text.toStdString();
  EXPECT_EQ(hourglassAtBox, QList<bool>{false});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(window.gridModel()->text(0, "mname"), "Б9");
}

// A refusal that reaches a handler's guard (a button of the auto-marking dialog, the
// read at Считать) is titled "ЛУ.Металл" as every other box of Tarsel, not by the program's file
// name.
TEST(TarselHeldDatabase, ARefusalReachingAGuardIsTitledAsEveryOtherBox) {
  registerEditCommands();
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  QCoreApplication::setApplicationName(QStringLiteral("tarsel"));
  setApplicationTitle(QString::fromUtf8(kMainApplicationTitle));  // as the program body sets it
  MainWindowWithRows main("(1, '2', '1', 'Beam', 'A1', 'A1', 'Б2', '1', 'Б9', 'beam', 'С245')");
  platform::db::Connection& own = *main.window.state().ADOCmdb;
  testing_support::whenModalShown("Fautomnew", [](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
  // The dialog cannot read its prefixes: the file at the path lacks their table.
  own.execute("DROP TABLE funcpref");
  main.window.command("TBautomark")->trigger();
  // Any handler's guard: the read at Считать ends in the same one.
  platform::ui::guarded([] { throw platform::db::DbError(QStringLiteral("refused"), SQLITE_BUSY); });
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_TRUE(ui.shown()[0].text.contains("vorek.mdb")) << ui.shown()[0].text.toStdString();
  for (const auto& box : ui.shown()) EXPECT_EQ(box.title, QStringLiteral("ЛУ.Металл")) << box.text.toStdString();
}

// A value typed into a dialog's grid that the database refuses is gone as the box appears: the
// cell, its editor still open, shows what is stored, as the main grid does.
TEST(TarselHeldDatabase, ARefusedCellShowsWhatIsStoredAsTheBoxAppears) {
  const struct {
    const char* what;
    const char* field;
    const char* typed;
    std::function<std::unique_ptr<QDialog>(Tarsel&, QTableView*&)> open;
  } cases[] = {
      {"marking prefixes", "PREFIX", "КК",
       [](Tarsel& t, QTableView*& grid) {
         auto dialog = std::make_unique<TFautomnew>(t.state);
         grid = dialog->dxDBGrid1;
         return dialog;
       }},
      {"catalogue's classes", "MATER1", "С275",
       [](Tarsel& t, QTableView*& grid) {
         auto dialog = std::make_unique<TFprofmat>(t.state);
         dialog->TBedit->trigger();
         grid = dialog->dxDBGrid2;
         return dialog;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tarsel t;
    QTableView* grid = nullptr;
    const std::unique_ptr<QDialog> dialog = c.open(t, grid);
    dialog->show();
    auto* model = qobject_cast<RecordTableModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex cell = model->index(0, model->columnOf(c.field));
    const QString stored = model->text(0, c.field);
    ASSERT_NE(stored, QString::fromUtf8(c.typed));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8(c.typed));

    auto watching = std::make_unique<WatchingUi>();
    WatchingUi& ui = *watching;
    platform::ui::setCurrent(std::move(watching));
    QStringList shownAsTheBoxAppears;
    ui.onBox = [&] { shownAsTheBoxAppears << editor->text() << model->data(cell).toString(); };
    {
      testing_support::HeldDatabase held(t.file(), testing_support::HeldDatabase::Hold::Writing);
      emit grid->itemDelegateForIndex(cell)->commitData(editor);
    }
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.contains("файл занят другой программой")) << ui.shown()[0].text.toStdString();
    EXPECT_EQ(shownAsTheBoxAppears, (QStringList{stored, stored}));
  }
}

// The general settings' OK hands the mass precision to the add-on whatever was changed; a
// database that refuses it is told in the user's terms, and the settings hold for the session.
TEST(TarselHeldDatabase, SettingsOkTellsARefusedWriteInTheUsersTerms) {
  Tarsel t;
  TFconfig dialog(t.state, [] { return std::optional<QString>(); });
  ASSERT_GE(dialog.CBfont->count(), 2);
  dialog.CBfont->setCurrentIndex(dialog.CBfont->currentIndex() == 0 ? 1 : 0);
  const QString font = dialog.edit().value(QStringLiteral("Font1"));
  t.ui.clear();  // the font list's own notice
  {
    testing_support::HeldDatabase held(t.file(), testing_support::HeldDatabase::Hold::Writing);
    sqlite3_busy_timeout(platform::db::detail::handleOf(*t.state.ADOCmdb), 1);
    dialog.Bok->click();
  }
  ASSERT_EQ(t.ui.shown().size(), 1u);
  EXPECT_EQ(t.ui.shown()[0].text, QStringLiteral("Не удалось записать в базу данных %1: файл занят другой программой; "
                                                 "настройки действуют до выхода")
                                      .arg(QString::fromStdString(t.file().string())));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settingValue(t.state.settingsList, QStringLiteral("Font1")), font);
}
