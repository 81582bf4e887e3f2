// The settings dialogs: the widths in "soe", typed numbers, the font list, and what "ОК",
// "Использовать по умолчанию", "Отмена" and the sizes dialog leave in the running program and
// in spec.ini.
#include "tarsel/edit/settings_dialogs.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/model/program_state.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;
using platform::ui::ScriptedUi;

TEST(TarselSettings, SoeFieldsAndNumbers) {
  const QStringList defaults = defaultSoeFields();
  // An empty "soe" gives the whole default list, which the next check spells out as eleven widths
  // joined by semicolons.
  EXPECT_EQ(splitSoe(""), defaults);
  EXPECT_EQ(joinSoe(splitSoe("")), "15;10;7.5;7.5;35;20;15;15;12;18;30");
  QStringList twenty = defaults;
  twenty[0] = "20";
  EXPECT_EQ(splitSoe("20;10;7.5;7.5;35;20;15;15;12;18;30"), twenty);
  // Fewer fields than eleven: the missing ones keep their defaults (never empty widths).
  QStringList two = defaults;
  two[0] = "16";
  two[1] = "11";
  EXPECT_EQ(splitSoe("16;11"), two);
  // An empty field in the middle takes the default of its own position, the second width 10, and
  // the 9 after it does not move up to fill the gap.
  EXPECT_EQ(splitSoe("16;;9").at(1), "10");

  struct Case {
    const char* typed;
    const char* number;  // nullptr: no number
  };
  // A decimal comma becomes a point and the spaces around the number are dropped, but the text is
  // otherwise kept as typed: ".5" does not become "0.5". A negative number passes here, since the
  // range of a size is checked separately by the dialogs.
  const Case cases[] = {{"2.5", "2.5"}, {"2,5", "2.5"}, {" 3 ", "3"}, {"-1", "-1"}, {".5", ".5"},
                        {"", nullptr},  {"2,5,1", nullptr}, {"abc", nullptr}, {"2.5мм", nullptr}};
  for (const Case& c : cases) {
    const std::optional<QString> n = typedNumber(c.typed);
    EXPECT_EQ(n.has_value(), c.number != nullptr) << c.typed;
    if (n && c.number) {
      EXPECT_EQ(*n, c.number) << c.typed;
    }
  }
}

TEST(TarselSettings, FontList) {
  // The "fonts" folder is added to each of the two directories, and the two .shx names that come
  // last are in the list without being passed in.
  const auto fonts = fontEntries("C:\\Windows", {"arial.ttf", "gost2304a.TTF"}, "C:\\Acad", {"txt.shx"});
  QStringList names, paths;
  for (const FontEntry& f : fonts) names << f.name, paths << f.path;
  EXPECT_EQ(names, (QStringList{"arial.ttf", "gost2304a.TTF", "txt.shx", "wwcade.shx", "Gost2304.shx"}));
  EXPECT_EQ(paths[0], "C:\\Windows\\fonts\\arial.ttf");
  EXPECT_EQ(paths[2], "C:\\Acad\\fonts\\txt.shx");
  EXPECT_EQ(paths[3], "wwcade.shx");
  // The stored path is matched without regard to letter case; a path that matches no entry selects
  // entry 0.
  EXPECT_EQ(chosenFont(fonts, "c:\\acad\\FONTS\\TXT.shx"), 2);
  EXPECT_EQ(chosenFont(fonts, "gone.ttf"), 0);
}

namespace {

// The sample installation is declared first, so it exists before the program state starts up on
// its folder and is destroyed after that state.
struct Settings {
  testing_support::SampleInstallation sample;
  ScriptedUi& ui = ScriptedUi::install();
  ProgramState state;
  Settings() {
    state.startUp(platform::registry::Registry::fromEnvironment(),
                  QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + '/');
  }
  // Reads spec.ini anew at each call, so a test can tell what was saved from what only the running
  // program holds.
  SettingsList file() const { return loadSettingsFile(state.settingsFile().toStdString()); }
};

// Stands in for the AutoCAD lookup and finds nothing, so the dialog reports the missing AutoCAD
// fonts as it is constructed.
std::optional<QString> noAutoCad() { return std::nullopt; }

}  // namespace

TEST(TarselSettings, OkAppliesDefaultSavesCancelDrops) {
  Settings s;
  const SettingsList fileBefore = s.file();
  const QString sizeBefore = settingValue(s.state.settingsList, "FontSize1");
  {
    TFconfig dialog(s.state, noAutoCad);
    EXPECT_EQ(s.ui.shown().back().text, "Шрифты AutoCAD не доступны");
    dialog.Esize1->setText("3,5");
    // QLineEdit::setText does not emit textEdited, so the signal of a user's typing has to be sent
    // by hand.
    emit dialog.Esize1->textEdited("3,5");
    dialog.ChBsortpos->click();
    ASSERT_TRUE(dialog.BusedefClick());
    dialog.reject();  // "Отмена"
  }
  EXPECT_EQ(settingValue(s.file(), "FontSize1"), "3.5");  // the decimal comma is taken
  // "Использовать по умолчанию" has written the file, yet the running list and the parsed settings
  // both keep the old size after "Отмена".
  EXPECT_EQ(settingValue(s.state.settingsList, "FontSize1"), sizeBefore);
  EXPECT_DOUBLE_EQ(s.state.settings.fontSize1, sizeBefore.toDouble());

  {
    TFconfig dialog(s.state, noAutoCad);
    dialog.Esize2->setText("2.2");
    emit dialog.Esize2->textEdited("2.2");
    dialog.CBsortkm->click();
    ASSERT_TRUE(dialog.BokClick());
  }
  EXPECT_DOUBLE_EQ(s.state.settings.fontSize2, 2.2);
  // "ОК" works the other way round: the running program has 2.2 while the file still holds the
  // FontSize2 it had at the start.
  EXPECT_EQ(settingValue(s.file(), "FontSize2"), settingValue(fileBefore, "FontSize2"));
}

TEST(TarselSettings, BadNumberIsToldAndNothingApplied) {
  Settings s;
  const double before = s.state.settings.weldProc;
  TFconfig dialog(s.state, noAutoCad);
  // Drops the box about AutoCAD fonts raised by the constructor, so that the count below covers
  // the bad number alone.
  s.ui.clear();
  dialog.Eweldproc->setText("5%");
  emit dialog.Eweldproc->textEdited("5%");
  emit dialog.Eweldproc->editingFinished();
  ASSERT_EQ(s.ui.shown().size(), 1u);
  EXPECT_TRUE(s.ui.shown()[0].text.contains("не является числом"));
  EXPECT_FALSE(dialog.BokClick());
  EXPECT_FALSE(dialog.BusedefClick());
  EXPECT_DOUBLE_EQ(s.state.settings.weldProc, before);
}

// A size that cannot be drawn is refused as a text that is no number is, in the box, by "ОК"
// and by "Использовать по умолчанию": not above 0, or beyond the largest size, which the box
// names. Nothing is applied, and spec.ini keeps what it held.
TEST(TarselSettings, SizesThatCannotBeDrawnAreRefused) {
  Settings s;
  const SettingsList fileBefore = s.file(), runningBefore = s.state.settingsList;
  // The last value is 1 followed by forty zeros, a valid number far beyond the limit of 100 mm.
  for (const QString& typed : {QString("-5"), QString("0"), "1" + QString(40, '0')}) {
    SCOPED_TRACE(typed.toStdString());
    TFconfig dialog(s.state, noAutoCad);
    s.ui.clear();
    dialog.Esize1->setText(typed);
    emit dialog.Esize1->textEdited(typed);
    emit dialog.Esize1->editingFinished();
    const QString told = QString(
                             "\"Размер шрифта для заголовков\": размер \"%1\" нельзя начертить. Введите число больше 0 "
                             "и не больше 100 мм")
                             .arg(typed);
    EXPECT_EQ(s.ui.shown().size(), 1u);
    EXPECT_FALSE(dialog.BusedefClick());
    EXPECT_FALSE(dialog.BokClick());
    // Runs after both buttons were tried, so a box raised by either of them must carry the same
    // text as the one shown on leaving the field.
    for (const auto& box : s.ui.shown()) EXPECT_EQ(box.text, told);
  }
  {
    TFconfig dialog(s.state, noAutoCad);
    // The width goes straight into the dialog's own copy of the settings, past the input fields,
    // so the button itself has to check the "soe" list.
    dialog.edit().set("soe", "-3;10;7.5;7.5;35;20;15;15;12;18;30");
    s.ui.clear();
    EXPECT_FALSE(dialog.BusedefClick());
    ASSERT_EQ(s.ui.shown().size(), 1u);
    EXPECT_EQ(s.ui.shown()[0].text,
              "\"Размеры спецификаций\": размер \"-3\" нельзя начертить. Введите число больше 0 и не больше 1000 мм");
  }
  {
    TFrazm sizes(s.state.settingsList);
    sizes.Edit[3]->setText("1001");
    s.ui.clear();
    EXPECT_FALSE(sizes.BcloseClick());
    ASSERT_EQ(s.ui.shown().size(), 1u);
    EXPECT_TRUE(s.ui.shown()[0].text.endsWith("не больше 1000 мм")) << s.ui.shown()[0].text.toStdString();
    // The upper limit is inclusive: 1001 was refused and 1000 is taken. This close writes the
    // running list, which is why the fourth width of "soe" is 1000 at the end while spec.ini is
    // unchanged.
    sizes.Edit[3]->setText("1000");
    EXPECT_TRUE(sizes.BcloseClick());
  }
  EXPECT_EQ(s.file(), fileBefore);
  EXPECT_EQ(settingValue(s.state.settingsList, "FontSize1"), settingValue(runningBefore, "FontSize1"));
  EXPECT_TRUE(settingValue(s.state.settingsList, "soe").startsWith("15;10;7.5;1000;"));
}

TEST(TarselSettings, OpensWithTheStoredStates) {
  Settings s;
  setSettingValue(s.state.settingsList, "addmweld", "0");
  setSettingValue(s.state.settingsList, "Font1", "C:\\gone\\font.ttf");
  // Removes the whole line, so the dialog opens with the setting absent and not merely empty.
  s.state.settingsList.removeIf([](const QString& line) { return line.startsWith("sortname="); });
  TFconfig dialog(s.state, noAutoCad);
  EXPECT_FALSE(dialog.CBaddmweld->isChecked());
  // The weld percentage can be edited only while its check box is on, and the stored "0" switched
  // that off.
  EXPECT_FALSE(dialog.Eweldproc->isEnabled());
  EXPECT_FALSE(dialog.ChBsortpos->isChecked());
  EXPECT_EQ(settingValue(dialog.edit().copy(), "sortname"), "");  // written only when clicked
  EXPECT_EQ(dialog.CBfont->currentIndex(), 0);
  const QString first = dialog.CBfont->itemText(0);
  ASSERT_TRUE(dialog.BokClick());
  // The stored font is not in the list, so the first entry was shown, and "ОК" replaces the stored
  // path with that entry.
  EXPECT_TRUE(settingValue(s.state.settingsList, "Font1").endsWith(first));
}

TEST(TarselSettings, SizesDialogWritesOnCloseAndCanBeCancelled) {
  Settings s;
  // With an empty "soe" the dialog shows the default widths, while the setting itself stays empty
  // until a close writes it.
  setSettingValue(s.state.settingsList, "soe", "");
  {
    TFrazm sizes(s.state.settingsList);
    EXPECT_EQ(sizes.Edit[2]->text(), "7.5");
    sizes.Edit[0]->setText("20");
    sizes.Bcancel->click();
  }
  // The 20 typed before cancelling is dropped, and the defaults that were only displayed are not
  // written either.
  EXPECT_EQ(settingValue(s.state.settingsList, "soe"), "");
  {
    TFrazm sizes(s.state.settingsList);
    sizes.close();  // the close box writes as "Закрыть" does
  }
  EXPECT_EQ(settingValue(s.state.settingsList, "soe"), "15;10;7.5;7.5;35;20;15;15;12;18;30");
  {
    TFrazm sizes(s.state.settingsList);
    // A comma is accepted in a width too and is stored as a point, giving 20.5 in the final list.
    sizes.Edit[0]->setText("20,5");
    sizes.Edit[4]->setText("x");
    EXPECT_FALSE(sizes.BcloseClick());  // a bad width keeps the dialog open
    // The same dialog goes on after the refusal with its other fields intact, so correcting the
    // fifth width is enough for the close to store both changes.
    sizes.Edit[4]->setText("36");
    EXPECT_TRUE(sizes.BcloseClick());
  }
  EXPECT_EQ(settingValue(s.state.settingsList, "soe"), "20.5;10;7.5;7.5;36;20;15;15;12;18;30");
}
