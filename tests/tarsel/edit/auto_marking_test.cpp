// Auto-marking: the naming core over records, the dialog's option rules, and a run over the
// grid that writes КМД and КМ names and marks force-less rows.
#include "tarsel/edit/auto_marking.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTableView>

#include <memory>

#include "platform/db/db.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/edit/auto_marking_command.h"
#include "tarsel/edit/auto_marking_dialog.h"
#include "tarsel/edit/record_table_model.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/program_state.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;

namespace {

// Records of КМД marks: "name" a kept current name, "+P" a mark of prefix P, "#H" a host number
// H (with current name after "=": "#Б2=Б2").
std::vector<MarkingRecord> records(std::initializer_list<const char*> marks) {
  std::vector<MarkingRecord> out;
  for (const char* m : marks) {
    const QString text = QString::fromUtf8(m);
    MarkingRecord r;
    if (text.startsWith('+')) r.kmdPrefix = text.mid(1);
    else if (text.startsWith('#')) r.kmdHost = text.mid(1).section('=', 0, 0), r.kmdName = text.section('=', 1);
    else r.kmdName = text;
    out.push_back(r);
  }
  return out;
}

QStringList newNames(const std::vector<MarkingRecord>& rs) {
  QStringList names;
  for (const MarkingRecord& r : rs) names << r.newKmd;
  return names;
}

}  // namespace

TEST(TarselAutoMarking, NamingCore) {
  struct Case {
    const char* what;
    std::vector<MarkingRecord> marks;
    bool keep;
    int digits;
    MarkingSource source;
    QStringList expected;
  };
  std::vector<MarkingRecord> twelve(12), nine(9);
  for (auto& r : twelve) r.kmdPrefix = "Б";
  for (auto& r : nine) r.kmdPrefix = "Б";
  const QString longPrefix = "ДлинныйПрефикс";  // 14 characters: names cut to 15
  std::vector<MarkingRecord> longOnes(2);
  for (auto& r : longOnes) r.kmdPrefix = longPrefix;
  std::vector<MarkingRecord> cutKept = records({"+ДлинныйПрефикс", "ДлинныйПрефикс1"});
  const Case cases[] = {
      {"format К01", records({"+Б", "+Б", "+Б"}), true, 2, MarkingSource::OwnPrefixes, {"Б01", "Б02", "Б03"}},
      {"auto, 12", twelve, false, 0, MarkingSource::OwnPrefixes, {"Б01", "Б02", "Б03", "Б04", "Б05", "Б06", "Б07", "Б08", "Б09", "Б10", "Б11", "Б12"}},
      {"auto, 9", nine, false, 0, MarkingSource::OwnPrefixes, {"Б1", "Б2", "Б3", "Б4", "Б5", "Б6", "Б7", "Б8", "Б9"}},
      {"keep, later Б2", records({"+Б", "+Б", "Б2"}), true, 1, MarkingSource::OwnPrefixes, {"Б1", "Б3", ""}},
      {"keep, earlier Б2", records({"Б2", "+Б", "+Б"}), true, 1, MarkingSource::OwnPrefixes, {"", "Б1", "Б3"}},
      {"host equals a later name", records({"#Б5", "#Б7=Б5"}), true, 1, MarkingSource::HostNumbers, {"Б5_1", ""}},
      {"last host unchanged", records({"#Б1", "#Б5"}), true, 1, MarkingSource::HostNumbers, {"Б1", "Б5"}},
      {"no role prefix", records({"+Б", "", "+К"}), false, 1, MarkingSource::OwnPrefixes, {"Б1", "", "К1"}},
      {"cut kept", cutKept, true, 1, MarkingSource::OwnPrefixes, {"ДлинныйПрефикс2", ""}},
  };
  for (const Case& c : cases) {
    std::vector<MarkingRecord> rs = c.marks;
    MarkingOptions o;
    o.keep = c.keep;
    o.digits = c.digits;
    o.kmd = c.source;
    nameMarks(rs, o);
    EXPECT_EQ(newNames(rs), c.expected) << c.what;
  }
  EXPECT_EQ(digitsOfFormat("К001"), 3);
  EXPECT_EQ(digitsOfFormat("авто"), 0);
}

TEST(TarselAutoMarking, MakeUniqueMarkNameModes) {
  std::vector<MarkingRecord> rs = records({"Б1", "Б1_1", "К1"});
  rs[2].kmName = "Б1";
  EXPECT_EQ(MakeUniqueMarkName(1, "Б1", rs, 0, 2), "Б1_2");
  EXPECT_EQ(MakeUniqueMarkName(1, "Б1", rs, 2, 2), "Б1");
  EXPECT_EQ(MakeUniqueMarkName(1, "Б1", rs, 3, 2), "Б1");  // an empty range
  EXPECT_EQ(MakeUniqueMarkName(2, "Б1", rs, 0, 2), "Б1_1");
  EXPECT_EQ(MakeUniqueMarkName(11, "К1", rs, 0, 2), "");
  EXPECT_EQ(MakeUniqueMarkName(11, "К2", rs, 0, 2), "К2");
  EXPECT_EQ(MakeUniqueMarkName(12, "Б1", rs, 0, 2), "");
}

namespace {
struct Sample {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  ProgramState state;
  Sample() {
    state.startUp(platform::registry::Registry::fromEnvironment(),
                  QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + '/');
  }
};
}  // namespace

TEST(TarselAutoMarking, DialogRules) {
  Sample s;
  TFautomnew dialog(s.state);
  EXPECT_TRUE(dialog.CBkmd->isChecked());
  EXPECT_FALSE(dialog.CBkm->isChecked());
  EXPECT_TRUE(dialog.CBkeep->isChecked());
  dialog.CBkmd->setChecked(false);
  EXPECT_TRUE(dialog.CBkm->isChecked());
  EXPECT_TRUE(dialog.RBkmvorek->isEnabled());
  EXPECT_FALSE(dialog.RBkmdvorek->isEnabled());
  dialog.CBkeep->setChecked(false);
  EXPECT_EQ(dialog.CBmarkform->itemText(0), "авто");
  dialog.CBmarkform->setCurrentIndex(0);
  EXPECT_EQ(dialog.options().digits, 0);
  dialog.CBkeep->setChecked(true);
  EXPECT_EQ(dialog.CBmarkform->currentText(), "К1");

  RecordTableModel& prefixes = dialog.prefixes();
  const int rows = prefixes.rowCount();
  ASSERT_GT(rows, 0);
  EXPECT_EQ(prefixes.data(prefixes.index(1, 1)).toString(), "Балка");  // the role's name, not its key
  dialog.ToolButton1Click();
  ASSERT_EQ(prefixes.rowCount(), rows + 1);
  EXPECT_EQ(prefixes.text(rows, "PREFIX"), "?");
  EXPECT_EQ(prefixes.value(rows, "key").toInt(), prefixes.value(rows - 1, "key").toInt() + 1);
  // An empty prefix is refused and told.
  s.ui.clear();
  EXPECT_FALSE(prefixes.setData(prefixes.index(rows, 2), "  "));
  EXPECT_EQ(prefixes.text(rows, "PREFIX"), "?");
  ASSERT_EQ(s.ui.shown().size(), 1u);
  EXPECT_EQ(s.ui.shown()[0].text, "Префикс не может быть пустым");
  dialog.ToolButton2Click();
}

// A prefix longer than its column holds is refused with the limit, and nothing is written:
// stored, it would be cut to the column, and the marks' numbers after it. Ten characters leave
// room for the number in a mark name of 15.
TEST(TarselAutoMarking, APrefixLongerThanItsColumnIsRefusedWithTheLimit) {
  Sample s;
  TFautomnew dialog(s.state);
  RecordTableModel& prefixes = dialog.prefixes();
  const auto stored = [&] {
    return s.state.ADOCmdb->scalar("SELECT group_concat(PREFIX || '/' || PREFIXkm, ';') FROM funcpref").toString();
  };
  const QString before = stored();
  const QString tooLong = "БалкаПерекрытияВОсяхАБВГДЕЖЗИКЛМНОПРС";
  ASSERT_EQ(tooLong.size(), 37);
  for (const auto& [field, caption] : {std::pair{"PREFIX", "ПрефиксКМД"}, std::pair{"PREFIXkm", "ПрефиксКМ"}}) {
    s.ui.clear();
    EXPECT_FALSE(prefixes.setData(prefixes.index(1, prefixes.columnOf(field)), tooLong));
    ASSERT_EQ(s.ui.shown().size(), 1u) << field;
    EXPECT_TRUE(s.ui.shown()[0].text.startsWith(QString("Поле \"%1\" вмещает не более 10 символов").arg(caption)))
        << s.ui.shown()[0].text.toStdString();
  }
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(prefixes.setData(prefixes.index(1, prefixes.columnOf("PREFIXkm")), "Балка12345"));
  EXPECT_EQ(s.state.ADOCmdb->scalar("SELECT count(*) FROM funcpref WHERE PREFIXkm = 'Балка12345'").toInt(), 1);
}

TEST(TarselAutoMarking, RoleOfAPrefixChangesOnlyByAChoice) {
  Sample s;
  TFautomnew dialog(s.state);
  RecordTableModel& prefixes = dialog.prefixes();
  dialog.ToolButton1Click();  // a new row: no role yet
  dialog.ToolButton1Click();
  const int added = prefixes.rowCount() - 2, unlisted = added + 1;
  prefixes.setValue(unlisted, "FUNC", "NoSuchRole");
  QAbstractItemDelegate* delegate = dialog.dxDBGrid1->itemDelegate();
  for (const int row : {added, unlisted}) {
    const QModelIndex cell = prefixes.index(row, 1);
    const QString before = prefixes.text(row, "FUNC");
    std::unique_ptr<QWidget> editor(delegate->createEditor(dialog.dxDBGrid1->viewport(), QStyleOptionViewItem(), cell));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(box);
    delegate->setEditorData(box, cell);
    EXPECT_EQ(box->currentIndex(), -1);
    delegate->setModelData(box, &prefixes, cell);
    EXPECT_EQ(prefixes.text(row, "FUNC"), before);
    // A role picked is written as its key.
    box->setCurrentText("Балка");
    delegate->setModelData(box, &prefixes, cell);
    EXPECT_EQ(prefixes.data(cell).toString(), "Балка");
    EXPECT_NE(prefixes.text(row, "FUNC"), before);
  }
  dialog.ToolButton2Click();
}

TEST(TarselAutoMarking, DialogOpensWithTheLastChoiceOfTheRun) {
  Sample s;
  for (const bool ownPrefixes : {false, true, false}) {
    MarkingOptions chosen;
    {
      TFautomnew dialog(s.state);
      (ownPrefixes ? dialog.RBkmdvorek : dialog.RBkmdvlk)->setChecked(true);
      dialog.CBkm->setChecked(true);
      (ownPrefixes ? dialog.RBkmvlk : dialog.RBkmvorek)->setChecked(true);
      chosen = dialog.options();
    }
    saveMarkingSettings(s.state, chosen);
    TFautomnew again(s.state);
    EXPECT_EQ(again.RBkmdvorek->isChecked(), ownPrefixes);
    EXPECT_EQ(again.RBkmdvlk->isChecked(), !ownPrefixes);
    EXPECT_EQ(again.RBkmvorek->isChecked(), !ownPrefixes);
    EXPECT_EQ(again.RBkmvlk->isChecked(), ownPrefixes);
    EXPECT_EQ(settingValue(s.state.settingsList, "kmdprac"), ownPrefixes ? "1" : "0");
  }
}

// A kind that is cleared keeps its prefix choice. With "Префикс ЛУМеталл" for КМД,
// "Марки КМ" ticked and "Марки КМД" cleared, spec.ini keeps kmdprac=1 and the dialog opens again
// with "Префикс ЛУМеталл" chosen; likewise for КМ with "Префикс Kelvian" when it is cleared.
TEST(TarselAutoMarking, AClearedKindKeepsItsPrefixChoice) {
  Sample s;
  for (const bool ownPrefixes : {true, false}) {
    SCOPED_TRACE(ownPrefixes ? "Префикс ЛУМеталл" : "Префикс Kelvian");
    MarkingOptions chosen;
    {
      TFautomnew dialog(s.state);
      (ownPrefixes ? dialog.RBkmdvorek : dialog.RBkmdvlk)->setChecked(true);
      dialog.CBkm->setChecked(true);
      (ownPrefixes ? dialog.RBkmvlk : dialog.RBkmvorek)->setChecked(true);
      dialog.CBkmd->setChecked(false);
      chosen = dialog.options();
    }
    EXPECT_EQ(chosen.kmd, MarkingSource::Off);
    saveMarkingSettings(s.state, chosen);
    EXPECT_EQ(settingValue(s.state.settingsList, "autokmd"), "0");
    EXPECT_EQ(settingValue(s.state.settingsList, "kmdprac"), ownPrefixes ? "1" : "0");
    EXPECT_EQ(settingValue(s.state.settingsList, "kmprac"), ownPrefixes ? "0" : "1");
    {
      TFautomnew again(s.state);
      EXPECT_EQ(again.RBkmdvorek->isChecked(), ownPrefixes);
      EXPECT_EQ(again.RBkmdvlk->isChecked(), !ownPrefixes);
      // The usual choices then mark КМД as the user left them.
      EXPECT_EQ(again.options().kmd, ownPrefixes ? MarkingSource::OwnPrefixes : MarkingSource::HostNumbers);
      // "Марки КМ" is clear at opening: OK keeps its choice too.
      saveMarkingSettings(s.state, again.options());
    }
    EXPECT_EQ(settingValue(s.state.settingsList, "kmprac"), ownPrefixes ? "0" : "1");
    TFautomnew third(s.state);
    EXPECT_EQ(third.RBkmvorek->isChecked(), !ownPrefixes);
    EXPECT_EQ(third.RBkmvlk->isChecked(), ownPrefixes);
  }
}

TEST(TarselAutoMarking, RunNamesTheGridsMarks) {
  Sample s;
  // Two beams (one already named Б2, one not), a column, each with one part without forces.
  s.state.ADOCmdb->executeScript(
      "INSERT INTO allm (sortt, mp, ismp, typ, HANDLER, MHANDLE, mprefix_mpn, mname) VALUES "
      "(1, '1', '1', 'Beam', 'A1', 'A1', 'Б1', ''), (2, '1', '0', 'Beam', 'A2', 'A1', 'Б1', ''),"
      "(3, '2', '1', 'Beam', 'B1', 'B1', 'Б2', 'Б2'), (4, '2', '0', 'Beam', 'B2', 'B1', 'Б2', ''),"
      "(5, '3', '1', 'Column', 'C1', 'C1', 'К1', '');"
      "UPDATE allm SET USILN = '5' WHERE HANDLER = 'B2';");
  GridModel grid;
  grid.open(*s.state.ADOCmdb);
  QStringList posted;
  QObject::connect(&grid, &GridModel::rowPosted, [&](int row, const PostedEdit& e) {
    posted << e.property + ":" + grid.text(row, "HANDLER");
  });
  MarkingOptions o;
  o.keep = true;
  o.digits = 1;
  o.kmd = MarkingSource::OwnPrefixes;
  o.km = MarkingSource::HostNumbers;
  const MarkingRun run = runAutoMarking(grid, s.state, o, false);
  EXPECT_EQ(run.marks, 3);
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(grid.text(0, "mname"), "Б1");
  EXPECT_EQ(grid.text(2, "mname"), "Б2");
  EXPECT_EQ(grid.text(4, "mname"), "К1");
  EXPECT_EQ(grid.text(0, "KMNAME"), "Б1");
  // Every row of a renamed mark carries its new names at once, in the grid and in allm.
  EXPECT_EQ(grid.text(1, "mname"), "Б1");
  QStringList km;
  for (int row = 0; row < grid.rowCount(); ++row) km << grid.text(row, "KMNAME");
  EXPECT_EQ(km, (QStringList{"Б1", "Б1", "Б2", "Б2", "К1"}));
  EXPECT_EQ(s.state.ADOCmdb
                ->scalar("SELECT group_concat(mname || '/' || KMNAME, ',') FROM (SELECT * FROM allm ORDER BY sortt)")
                .toString(),
            "Б1/Б1,Б1/Б1,Б2/Б2,/Б2,К1/К1");
  EXPECT_EQ(grid.text(1, "USILM"), "*");
  EXPECT_EQ(grid.text(3, "USILM"), "");  // it carries a force
  EXPECT_EQ(posted, (QStringList{"MNAME:A1", "KMNAME:A1", "MNQ:A1", "MNQ:A2", "KMNAME:B1", "MNQ:B1", "MNAME:C1", "KMNAME:C1", "MNQ:C1"}));
  grid.close();
}
