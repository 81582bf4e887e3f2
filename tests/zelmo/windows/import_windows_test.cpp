// Import into the rule windows: when many rules cannot be stored, one short box says so before
// the windows of the rules to open are built, and no import opens more windows than the
// library allows; the box tells the rules left closed.
#include "tests/support/modal_answer.h"
#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/db/db.h"
#include "tests/support/database_states.h"
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/rule_window.h"
#include "tests/support/named_pipe.h"
#include "zelmo/exchange/import_choice.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stranger_database.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <optional>

namespace zelmo::shell {
namespace {

// Message boxes as the scripted ones, each noting how many rule windows were open when it came.
class CountingUi : public platform::ui::ScriptedUi {
 public:
  explicit CountingUi(const RuleWindows& windows) : windows_(windows) {}
  platform::ui::MessageResult messageBox(const QString& text, const QString& title, platform::ui::Buttons buttons,
                                         platform::ui::Icon icon) override {
    windowsAtBox.append(windows_.openWindows().size());
    return ScriptedUi::messageBox(text, title, buttons, icon);
  }
  QList<qsizetype> windowsAtBox;

 private:
  const RuleWindows& windows_;
};

TEST_F(RuleWindowsTest, ManyRulesNotStoredAreToldInOneShortBoxBeforeTheirWindowsOpen) {
  constexpr int kRules = 40;
  testing_support::TempDir dir;
  const QString file = QString::fromStdString((dir / "nameless.rul").string());
  {
    platform::db::Connection exchange = platform::db::Connection::create(dir / "nameless.rul");
    exchange.execute("CREATE TABLE RulesNew (JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, Contents,"
                     " OwnerText, BitmapKey, Version)");
    for (int i = 0; i < kRules; ++i)  // new rules without a category: ticked to open, never stored
      exchange.execute("INSERT INTO RulesNew (JointID, Subtypename, P, Q) VALUES (?, ' ', 'i1 fAIDOUBLE', 'i1')", {QStringLiteral("NOCAT_%1").arg(i)});
  }
  auto counting = std::make_unique<CountingUi>(windows());
  CountingUi& ui = *counting;
  platform::ui::setCurrent(std::move(counting));
  ui_ = &ui;
  const qsizetype before = windows().openWindows().size();

  ui.answerText(file);
  testing_support::whenModalShown("OpenListTXT", [](QWidget& dialog) {
    auto* rules = dialog.findChild<QTableView*>();  // the rules come first
    rules->selectAll();
    rules->model()->setData(rules->model()->index(0, 2), Qt::Checked, Qt::CheckStateRole);  // Save, spread to every selected row
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "OK") button->click();
  });
  window_->menuCommand("mnuOpen")->trigger();

  QStringList boxes;
  for (const auto& shown : ui.shown())
    if (shown.kind == platform::ui::ScriptedUi::Kind::Message) boxes.append(shown.text);
  ASSERT_EQ(boxes.size(), 1);
  const QStringList lines = boxes[0].split("\r\n");
  EXPECT_EQ(
      lines,
      (QStringList{
          "40 items were not imported; nothing was stored for them:",
          "NOCAT_0, NOCAT_1, NOCAT_2, NOCAT_3, NOCAT_4 and 35 more: the rule has no category in the file.", "",
          "10 of the 40 rules ticked for opening were left closed: one import opens at most 30 rule windows. "
          "They were not saved; to see them, import them again with Save ticked, or with fewer ticked for opening."}));
  EXPECT_EQ(ui.windowsAtBox, QList<qsizetype>{before});
  EXPECT_EQ(windows().openWindows().size(), before + exchange::kMostWindowsPerImport);
}

// Ticks, for every rule the import dialog lists, Open and Save as told, then confirms.
void answerImport(bool open, bool save = true) {
  testing_support::whenModalShown("OpenListTXT", [open, save](QWidget& dialog) {
    auto* rules = dialog.findChild<QTableView*>();  // the rules come first
    rules->selectAll();
    rules->model()->setData(rules->model()->index(0, 1), open ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    rules->model()->setData(rules->model()->index(0, 2), save ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "OK") button->click();
  });
}

// An exchange file of new complete rules in the category "Described", which the file describes.
QString describedRules(const testing_support::TempDir& dir, const QStringList& ids) {
  platform::db::Connection exchange = platform::db::Connection::create(dir / "described.rul");
  exchange.executeScript(
      "CREATE TABLE RulesNew (JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, Contents,"
      " OwnerText, BitmapKey, Version);"
      "CREATE TABLE RulesSubtypes (Subtypename, Description);"
      "INSERT INTO RulesSubtypes VALUES ('Described', 'Plates described in the file');");
  for (const QString& id : ids)
    exchange.execute(
        "INSERT INTO RulesNew (JointID, Subtypename, JointName, P, Q, Contents, BitmapKey, Version) "
        "VALUES (?, 'Described', 'short', 'i1 fAIDOUBLE', 'i1', 'long', 1002, 3)",
        {id});
  return QString::fromStdString((dir / "described.rul").string());
}

// Windows of rules an import opened without saving them are modified; a later import that
// stores their rules as they show them leaves them saved, so that the exit asks nothing. A
// window changed since keeps its mark, and its save overwrites what this program's import
// stored without asking.
TEST_F(RuleWindowsTest, AWindowWhoseRuleALaterImportStoresAsItShowsIsSaved) {
  testing_support::TempDir dir;
  const QString file = describedRules(dir, {"BC_Imported", "BC_Touched"});
  const std::filesystem::path rules = sample_.hostRoot() / "Tavrina" / "Data" / "MirelRules.mdb";
  ui_->answerText(file);
  answerImport(true, false);
  window_->menuCommand("mnuOpen")->trigger();
  editor::RuleWindow* imported = windows().findOpen(editor::WindowKind::Complete, "BC_Imported");
  editor::RuleWindow* touched = windows().findOpen(editor::WindowKind::Complete, "BC_Touched");
  ASSERT_TRUE(imported && touched);
  ASSERT_TRUE(imported->isModified());
  touched->editor(rulebase::P)->insert("i2 ");

  ui_->clear();
  ui_->answerText(file);
  answerImport(false);
  window_->menuCommand("mnuOpen")->trigger();
  EXPECT_EQ(platform::db::Connection(QString::fromStdString(rules.string())).scalar("SELECT count(*) FROM RulesNew WHERE JointID LIKE 'BC_%ed'").toInt(), 2);
  EXPECT_FALSE(imported->isModified());
  EXPECT_TRUE(touched->isModified());

  ui_->clear();
  window_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(touched->parentWidget()));
  testing_support::clickInNextModal("SaveDeleteYesNoCancel", "btnYes");
  window_->menuCommand("mnuSaveDB")->trigger();
  EXPECT_TRUE(ui_->shown().empty()) << ui_->shown().front().text.toStdString();
  EXPECT_FALSE(touched->isModified());
}

// An import that another program's read stops stores neither its rules nor the categories the
// file describes: it opens no window for them, whose save would store such a category without
// its description, and says so.
TEST_F(RuleWindowsTest, AnImportThatStoppedOpensNoWindowOfItsRules) {
  testing_support::TempDir dir;
  const QString file = describedRules(dir, {"BC_Described"});
  const std::filesystem::path rules = sample_.hostRoot() / "Tavrina" / "Data" / "MirelRules.mdb";
  const qsizetype before = windows().openWindows().size();
  {
    const testing_support::HeldDatabase held(rules, testing_support::HeldDatabase::Hold::Reading);
    ui_->answerText(file);
    answerImport(true);
    window_->menuCommand("mnuOpen")->trigger();
  }
  EXPECT_EQ(windows().findOpen(editor::WindowKind::Complete, "BC_Described"), nullptr);
  EXPECT_EQ(windows().openWindows().size(), before);
  QStringList boxes;
  for (const auto& shown : ui_->shown())
    if (shown.kind == platform::ui::ScriptedUi::Kind::Message) boxes.append(shown.text);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("The import stopped: ")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].endsWith(
      "No rule window was opened: import the rules again once the other program has let go of the file."))
      << boxes[0].toStdString();
  EXPECT_EQ(platform::db::Connection(QString::fromStdString(rules.string()))
                .scalar("SELECT count(*) FROM RulesSubtypes WHERE Subtypename = 'Described'")
                .toInt(),
            0);
}

// File › Open of a named pipe, or of a link to one: one box at once names the file and why; the
// main thread never waits on the pipe.
TEST_F(RuleWindowsTest, OpeningANamedPipeAnswersAtOnce) {
  testing_support::TempDir dir;
  const testing_support::NamedPipe pipe(dir / "x.rul");
  for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
    ui_->clear();
    ui_->answerText(QString::fromStdString(file.string()));
    EXPECT_TRUE(pipe.returnsAtOnce([&] { window_->menuCommand("mnuOpen")->trigger(); })) << file;
    QStringList boxes;
    for (const auto& shown : ui_->shown())
      if (shown.kind == platform::ui::ScriptedUi::Kind::Message) boxes.append(shown.text);
    ASSERT_EQ(boxes.size(), 1) << file;
    EXPECT_EQ(boxes[0], QString::fromStdString(file.string()) + " cannot be read: it is a named pipe, not a regular file.");
  }
}

// Another program's database moved into the place of MirelBase.mdb gets no table of an import:
// put there before File › Open, the table is not offered and a box says why; put there while the
// import dialog is shown, the box says that the table was not stored and why, and no box says
// that tables were stored. The file keeps its bytes.
TEST_F(RuleWindowsTest, AStrangersDatabaseInThePlaceOfTheBaseIsToldThatNoTableWasStored) {
  testing_support::TempDir dir;
  const QString file = QString::fromStdString((dir / "table.rul").string());
  {
    platform::db::Connection exchange = platform::db::Connection::create(dir / "table.rul");
    exchange.executeScript(
        "CREATE TABLE RulesNew (JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, Contents,"
        " OwnerText, BitmapKey, Version);"
        "CREATE TABLE PozitionOfExpTable (NameTable VARCHAR(255), ODBCTable VARCHAR(255));"
        "INSERT INTO PozitionOfExpTable VALUES ('ImportedPlates', 'MirelBase');"
        "CREATE TABLE ImportedPlates (Plate TEXT); INSERT INTO ImportedPlates VALUES ('PL10');");
  }
  const std::filesystem::path base = sample_.hostRoot() / "Tavrina" / "Data" / "MirelBase.mdb";
  const std::filesystem::path product = dir / "product.mdb";
  std::filesystem::copy_file(base, product);
  for (const bool beforeTheDialog : {true, false}) {
    SCOPED_TRACE(beforeTheDialog ? "before File > Open" : "while the dialog is shown");
    std::filesystem::copy_file(product, base, std::filesystem::copy_options::overwrite_existing);
    std::optional<testing_support::StrangerDatabase> stranger;
    if (beforeTheDialog) stranger.emplace(base);
    ui_->clear();
    ui_->answerText(file);
    bool offered = false;
    testing_support::whenModalShown("OpenListTXT", [&](QWidget& dialog) {
      offered = dialog.findChildren<QTableWidget*>().size() > 0 &&
                !dialog.findChildren<QTableWidget*>().first()->findItems("ImportedPlates", Qt::MatchExactly).isEmpty();
      if (!stranger) stranger.emplace(base);
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "OK") button->click();
    });
    window_->menuCommand("mnuOpen")->trigger();
    QStringList boxes;
    for (const auto& shown : ui_->shown())
      if (shown.kind == platform::ui::ScriptedUi::Kind::Message) boxes.append(shown.text);
    const QString told = boxes.join("\n--\n");
    EXPECT_EQ(offered, !beforeTheDialog);
    ASSERT_EQ(boxes.size(), 1) << told.toStdString();
    EXPECT_FALSE(told.contains("are stored")) << told.toStdString();
    EXPECT_TRUE(told.contains(beforeTheDialog ? "Not offered for import" : "1 item was not imported")) << told.toStdString();
    EXPECT_TRUE(told.contains("ImportedPlates")) << told.toStdString();
    EXPECT_TRUE(told.contains("MirelBase.mdb: it is not (or no longer) this program's database")) << told.toStdString();
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->changes(), "");
  }
  std::filesystem::copy_file(product, base, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zelmo::shell
