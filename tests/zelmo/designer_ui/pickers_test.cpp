// The designer's pickers driven with synthetic input: Cancel changes nothing, OK gives what was
// chosen, wrong values are refused, and a caption added keeps every column typed.
#include "zelmo/designer_ui/caption_picker.h"
#include "zelmo/designer_ui/source_pickers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "platform/db/db.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"

namespace zelmo::designer_ui {
namespace {

using namespace Qt::StringLiterals;
using designer::ComboRecord;

// Gives each number its own text, so a test can find a button by it: caption(61) is "C61", the OK
// button, and caption(62) is "C62", Cancel.
QString caption(int n) { return u"C%1"_s.arg(n); }
// Number 113 gets a readable text because the caption tests compare it as the caption of a hidden
// page; other numbers show up as "M109" and the like.
QString message(int n) { return n == 113 ? u"Hide Page"_s : u"M%1"_s.arg(n); }

// Leaves readRecords and dbError unset; a test that reads records assigns its own to its copy.
SourceContext sourceContext() {
  SourceContext c;
  // Material is listed in two databases so that the table picker has to keep equal names apart.
  c.catalogue = {{u"Material"_s, {}, {}, u"MirelRules"_s}, {u"Bolts"_s, {}, {}, u"MirelRules"_s},
                 {u"Material"_s, {}, {}, u"MirelBase"_s}};
  c.caption = caption;
  c.message = message;
  return c;
}

// Acts on the modal dialog once the next one is shown.
void whenModal(std::function<void(QDialog&)> act) {
  // A zero timer fires when an event loop next runs, which is the dialog's own loop. Call
  // whenModal before the call that opens the dialog, because that call does not return until the
  // dialog closes. The action is moved into the lambda since it runs after whenModal has returned.
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

// Searches nested children as well and returns the first match. Callers click the result directly,
// so the text must belong to a button of that dialog.
QPushButton* buttonOf(QDialog& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(TablePicker, CancelAndNoTableGiveNothing) {
  const SourceContext c = sourceContext();
  const QList<TableChoice> choices = designer::listTableChoices(c.catalogue);
  whenModal([](QDialog& d) { d.reject(); });
  EXPECT_FALSE(pickTable(nullptr, choices, {u"Bolts"_s, {}, {}}, c));
  // Nowhere is not among the choices, so no table is selected when OK is clicked.
  whenModal([](QDialog& d) { buttonOf(d, caption(61))->click(); });
  EXPECT_FALSE(pickTable(nullptr, choices, {u"Nowhere"_s, {}, {}}, c));  // OK with no table
}

TEST(TablePicker, TablesOfOneNameKeepTheirDatabases) {
  const SourceContext c = sourceContext();
  // Sorting gives Bolts in row 0 and the two Material entries in rows 1 and 2.
  TablePicker picker(designer::listTableChoices(c.catalogue), {u"Material"_s, {}, {}}, c);
  EXPECT_EQ(picker.list()->item(0)->text(), u"Bolts");  // sorted
  EXPECT_EQ(picker.tableBox()->text(), u"Material");   // the current table preselected
  // Emits the list's signal directly in place of a mouse click. Row 2 reads the same as row 1, so
  // the MirelBase answer shows that a row leads to its own choice and not just to its text.
  emit picker.list()->itemClicked(picker.list()->item(2));
  picker.accept();
  EXPECT_EQ(picker.chosen(), (TableChoice{u"Material"_s, u"MirelBase"_s, {}}));
  // A source with its database opens without a preselected table.
  TablePicker qualified(designer::listTableChoices(c.catalogue), {u"MirelBase.Material"_s, {}, {}}, c);
  EXPECT_TRUE(qualified.tableBox()->text().isEmpty());
}

TEST(RecordPicker, FindsTheCurrentKeyAndQuotesKeysWithBlanks) {
  const SourceContext c = sourceContext();
  const QList<ComboRecord> records{{u"M16"_s, u"Bolt M16"_s}, {u"M20 HV"_s, u"Bolt M20"_s}};
  // M24 is not among the records: the grid still stands on its first row, but that row does not
  // count as chosen, so the key stays empty.
  RecordPicker missing(records, u"M24"_s, c);
  EXPECT_EQ(missing.grid()->currentRow(), 0);
  EXPECT_TRUE(missing.chosenKey().isEmpty());
  // The stored key comes in quotes and is matched without them; chosenKey puts them back for a key
  // with a blank.
  RecordPicker quoted(records, u"\"M20 HV\""_s, c);
  EXPECT_EQ(quoted.keyBox()->text(), u"M20 HV");
  quoted.chooseRow(0);
  EXPECT_EQ(quoted.chosenKey(), u"M16");
  quoted.chooseRow(1);
  EXPECT_EQ(quoted.chosenKey(), u"\"M20 HV\"");
}

TEST(RecordPicker, AFailedReadIsShownAndCancelGivesNothing) {
  // Installed so that the check near the end can show that the failure went through dbError alone
  // and no message box appeared.
  auto& ui = platform::ui::ScriptedUi::install();
  SourceContext c = sourceContext();
  c.readRecords = [](const TableChoice&) -> QList<ComboRecord> { throw platform::db::DbError(u"disk I/O error"_s); };
  QStringList reported;
  c.dbError = [&](const QString& database, int consequence, const QString& detail) {
    reported << u"%1 %2 %3"_s.arg(database).arg(consequence).arg(detail);
  };
  // The picker opens even though reading failed, so something has to close it.
  whenModal([](QDialog& d) { d.reject(); });
  EXPECT_FALSE(chooseComboRecord(nullptr, {u"Material"_s, u"MirelBase"_s, u"RunName"_s}, u"M16"_s, c));
  EXPECT_EQ(reported, QStringList{u"MirelBase 7 disk I/O error"_s});  // the database actually read
  EXPECT_TRUE(ui.shown().empty());
  // Takes the scripted UI out again, so that it does not stay current for later tests.
  platform::ui::setCurrent(nullptr);
}

TEST(ValuePicker, RefusesAValueOfTheWrongKindAndKeepsTheChosenKind) {
  auto& ui = platform::ui::ScriptedUi::install();
  const SourceContext c = sourceContext();
  // The old value carries its kind as a prefix: "i42" is the Integer 42, and copying it drops the
  // "i".
  ValuePicker picker(u"i42"_s, ValueKind::Integer, c);
  picker.copyOldValue();
  EXPECT_EQ(picker.newBox()->text(), u"42");
  // 12.5 is no Integer, so confirming shows message 109 and leaves the result empty. The same text
  // is accepted below once the kind is Double.
  picker.newBox()->setText(u"12.5"_s);
  picker.confirm();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, u"M109");
  EXPECT_FALSE(picker.result());
  // Entries of the kind box stand in the order of ValueKind, so the enum's number serves as the
  // index.
  picker.kindBox()->setCurrentIndex(int(ValueKind::Double));
  picker.confirm();
  EXPECT_EQ(picker.result(), (TypedValue{ValueKind::Double, u"12.5"_s}));

  ValuePicker text(u"sabc"_s, ValueKind::String, c);
  // Blanks around the text are trimmed. The remaining "qlx" begins like a stored SQL value but
  // keeps the chosen kind, String.
  text.newBox()->setText(u" qlx "_s);
  text.confirm();
  EXPECT_EQ(text.result(), (TypedValue{ValueKind::String, u"qlx"_s}));  // no SQL from the text
  // A stored SQL value has both prefixes, "s" and "ql"; copying removes both and leaves the bare
  // statement.
  ValuePicker sql(u"sqlselect 1"_s, ValueKind::Sql, c);
  sql.copyOldValue();
  EXPECT_EQ(sql.newBox()->text(), u"select 1");
  ValuePicker empty(u"d2"_s, ValueKind::Double, c);
  empty.confirm();
  EXPECT_EQ(empty.result(), (TypedValue{ValueKind::Double, {}}));
  // Without a known kind no entry is selected, so a value that is not empty cannot be judged and
  // is refused.
  ValuePicker unknownKind(u"x1"_s, std::nullopt, c);
  unknownKind.newBox()->setText(u"1"_s);
  unknownKind.confirm();
  EXPECT_FALSE(unknownKind.result());
  // An empty value is accepted with no entry selected too; it keeps the kind it came with.
  unknownKind.newBox()->clear();
  // No kind was given for this picker, so the empty value comes out as a String; the next picker
  // came with Integer and keeps that even after its entry is deselected.
  unknownKind.confirm();
  EXPECT_EQ(unknownKind.result(), (TypedValue{ValueKind::String, {}}));
  ValuePicker noEntry(u"i42"_s, ValueKind::Integer, c);
  noEntry.kindBox()->setCurrentIndex(-1);
  noEntry.confirm();
  EXPECT_EQ(noEntry.result(), (TypedValue{ValueKind::Integer, {}}));

  whenModal([](QDialog& d) { d.reject(); });
  EXPECT_FALSE(pickItemValue(nullptr, u"i42"_s, ValueKind::Integer, c));
  platform::ui::setCurrent(nullptr);
}

class CaptionPickerTest : public ::testing::Test {
 protected:
  QString database() const {
    return QString::fromStdString((sample.hostRoot() / "Tavrina" / "Data" / "MirelControlStructure.mdb").string());
  }
  // A row of the captions as stored, read independently of the program.
  QString stored(int number) {
    // Opens a fresh connection on each call, so the result is what the file holds and not what the
    // picker has in memory.
    platform::db::Connection db(database());
    // In SQL, joining with NULL gives NULL, so coalesce keeps a row without a note readable, as in
    // "Height||EN".
    return db.scalar(u"select ErrorText || '|' || coalesce(Note, '') || '|' || Language from ErrorMessages "
                     u"where ErrorClass = 'UPS' and ErrorType = 'PRP' and ErrorNumber = ?"_s,
                     {number})
        .toString();
  }
  // Fills the record editor's boxes (number, text, note, language) and confirms it.
  static void fillEditor(QDialog& editor, const QStringList& texts) {
    // The texts are matched to the boxes by position, so they must follow the order in which the
    // editor holds its boxes.
    const QList<QLineEdit*> boxes = editor.findChildren<QLineEdit*>();
    ASSERT_EQ(boxes.size(), texts.size());
    // A disabled box keeps its content, but its text must still be in the list because the counts
    // are compared above.
    for (int i = 0; i < texts.size(); ++i)
      if (boxes[i]->isEnabled()) boxes[i]->setText(texts[i]);
    buttonOf(editor, caption(61))->click();
  }

  // Must stay ahead of context: members are initialised in order of declaration, and context calls
  // database(), which uses the sample's folder.
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  platform::settings::SettingsStore store = platform::settings::SettingsStore::fromEnvironment();
  CaptionContext context{u"DBQ="_s + database(), caption, message, &store};
};

TEST_F(CaptionPickerTest, CancelChangesNothingAlsoAfterAPreselection) {
  {
    CaptionPicker picker(context, 0, nullptr);
    // A result exists before the user has done anything, so the cancelled calls below must return
    // nothing in spite of it.
    EXPECT_EQ(picker.resultNumber(), 101);  // the first caption preselected
  }
  whenModal([](QDialog& d) { buttonOf(d, caption(62))->click(); });
  EXPECT_FALSE(pickCaption(nullptr, context, 0));
  whenModal([](QDialog& d) { d.reject(); });  // Escape
  EXPECT_FALSE(pickCaption(nullptr, context, 203));
  // OK without any other action confirms the preselected caption.
  whenModal([](QDialog& d) { buttonOf(d, caption(61))->click(); });
  EXPECT_EQ(pickCaption(nullptr, context, 203), 203);
  // It leaves its position behind when it closes.
  EXPECT_FALSE(store.getSetting(u"Zelmo"_s, u"Posicion"_s, u"DesignCaptionLeft"_s, {}).isEmpty());
}

TEST_F(CaptionPickerTest, HiddenPagesFindAndNext) {
  CaptionPicker picker(context, -1, nullptr);
  // The number -1 stands for a hidden page; its text comes from message 113, not from the caption
  // table.
  EXPECT_EQ(picker.resultNumber(), -1);
  EXPECT_EQ(picker.resultText(), u"Hide Page");
  EXPECT_EQ(promptCaption(context, -1), u"Hide Page");
  EXPECT_EQ(promptCaption(context, 202), u"Height");
  picker.findBox()->setText(u"stiff"_s);
  // With false a new search begins; with true it goes on behind the current hit, here from 102 to
  // 204.
  picker.find(false);
  EXPECT_EQ(picker.resultNumber(), 102);
  picker.find(true);
  EXPECT_EQ(picker.resultNumber(), 204);
  // The blanks are trimmed and the digits are matched against the caption's number: the text of
  // 211 is "Length", which does not contain them.
  picker.findBox()->setText(u" 211 "_s);
  picker.find(false);
  EXPECT_EQ(picker.resultNumber(), 211);
  EXPECT_EQ(picker.resultText(), u"Length");
  picker.hidePage();
  EXPECT_EQ(picker.resultNumber(), -1);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(CaptionPickerTest, AddKeepsEveryColumnTypedAndRefusesADuplicate) {
  CaptionPicker picker(context, 101, nullptr);
  // The editor is modal inside add(), so the action that fills it has to be queued first.
  whenModal([](QDialog& editor) { fillEditor(editor, {u"300"_s, u"Weld size"_s, u"fillet"_s, u"RU"_s}); });
  picker.add();
  EXPECT_EQ(stored(300), u"Weld size|fillet|RU");
  EXPECT_EQ(picker.resultNumber(), 300);  // the new caption is the one chosen
  // Number 300 is taken by now. The second add must show message 75 and leave the stored row as it
  // was.
  whenModal([](QDialog& editor) { fillEditor(editor, {u"300"_s, u"Other"_s, u""_s, u"EN"_s}); });
  picker.add();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, u"M75");
  EXPECT_EQ(stored(300), u"Weld size|fillet|RU");
}

TEST_F(CaptionPickerTest, EditWritesTheRowAndItsCancelChangesNothing) {
  CaptionPicker picker(context, 202, nullptr);
  whenModal([](QDialog& editor) { buttonOf(editor, caption(62))->click(); });
  picker.edit();
  EXPECT_EQ(stored(202), u"Height||EN");
  whenModal([](QDialog& editor) { fillEditor(editor, {u"202"_s, u"Height of plate"_s, u""_s, u"DE"_s}); });
  picker.edit();
  EXPECT_EQ(stored(202), u"Height of plate| |DE");  // an empty note is kept as one blank
  // The picker shows the new text without being opened again.
  EXPECT_EQ(picker.resultText(), u"Height of plate");
}

TEST_F(CaptionPickerTest, PicturesOfThePickersAreSaved) {
  const SourceContext c = sourceContext();
  CaptionPicker captions(context, 202, nullptr);
  TablePicker tables(designer::listTableChoices(c.catalogue), {u"Bolts"_s, {}, {}}, c);
  RecordPicker records({{u"M16"_s, u"Bolt M16"_s}, {u"M20 HV"_s, u"Bolt M20"_s}}, u"M16"_s, c);
  ValuePicker value(u"i42"_s, ValueKind::Integer, c);
  const QList<QDialog*> dialogs{&captions, &tables, &records, &value};
  int width = 0, height = 0;
  for (QDialog* d : dialogs) {
    d->show();
    // The picture stacks the dialogs, so it is as wide as the widest one and as high as all of
    // them together.
    width = std::max(width, d->width());
    height += d->height();
  }
  QImage all(width, height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, and the area beside the narrower dialogs is not painted
  // later.
  all.fill(Qt::white);
  QPainter painter(&all);
  int top = 0;
  for (QDialog* d : dialogs) {
    painter.drawPixmap(0, top, d->grab());
    top += d->height();
  }
  // Ends painting before the image is saved.
  painter.end();
  const QDir artifacts(QString::fromStdString((testing_support::binaryDir() / "artifacts").string()));
  ASSERT_TRUE(artifacts.mkpath(u"."_s));
  EXPECT_TRUE(all.save(artifacts.filePath(u"designer_pickers.png"_s)));
}

}  // namespace
}  // namespace zelmo::designer_ui
