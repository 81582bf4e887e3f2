// The command channel: the command-text rule, ":N" drawing names, and the send results against
// the in-process CAD application.
#include "cadhost/builtin_commands.h"
#include "tarsel/link/autocad_link.h"
#include "tests/tarsel/addon/addon_fixture.h"

#include <gtest/gtest.h>

using namespace tarsel;

TEST(CommandText, PrefixesAndEndsEverySend) {
  // The expected texts fix the rule: a name gets a leading "_" unless it already has one or the
  // text opens with "(", as a Lisp expression does. A carriage return ends every case, and a
  // trailing blank stays in front of it, as in "IVLK_MARK \r".
  const struct { const char* in; const char* out; } cases[] = {
      {"aimdb", "_aimdb\r"},
      {"GetLabels 2", "_GetLabels 2\r"},
      {"(VedMontMetiz)", "(VedMontMetiz)\r"},
      {"(ReadIni2 (list 2.5 3.5 \"a\" \"0\"))", "(ReadIni2 (list 2.5 3.5 \"a\" \"0\"))\r"},
      {"_vws 2.5 3.5 \"VOREKTS_WELD\"", "_vws 2.5 3.5 \"VOREKTS_WELD\"\r"},
      {"_MrvM4CommMarkSelAdd _G IVLK_MARK ", "_MrvM4CommMarkSelAdd _G IVLK_MARK \r"},
  };
  for (const auto& c : cases) EXPECT_EQ(commandText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DrawingNames, SecondDrawingsOfOneFileNameAreRecognisedWhateverTheExtension) {
  // Only a colon followed by a number counts as the suffix, so "a:b.dwg" is an ordinary name and
  // comes back whole, while "frame.dxf:12" loses all of ":12". The extension plays no part: "no
  // extension:2" is a duplicate too.
  const struct { const char* name; bool duplicate; const char* base; } cases[] = {
      {"plan.dwg", false, "plan.dwg"}, {"plan.dwg:2", true, "plan.dwg"}, {"frame.dxf:12", true, "frame.dxf"},
      {"PLAN.DWG:3", true, "PLAN.DWG"}, {"no extension:2", true, "no extension"}, {"a:b.dwg", false, "a:b.dwg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDuplicateDrawingName(QString::fromUtf8(c.name)), c.duplicate) << c.name;
    EXPECT_EQ(nameBeforeSuffix(QString::fromUtf8(c.name)), QString::fromUtf8(c.base)) << c.name;
  }
}

TEST(Sends, ReportBusyMissingDrawingAndSentAndActivateByName) {
  addon_testing::AddonFixture f;
  auto second = std::make_unique<platform::cad::Drawing>();
  second->path = "/x/Drawing1.dxf";  // same file name as the fixture's drawing
  f.session.open(std::move(second));
  const auto app = AcadApplication::inProcess(f.session);
  EXPECT_EQ(SendCommandToDrawing(app, "GetLabels 1", "nosuch.dxf"), kNoSuchDrawing);
  EXPECT_EQ(SendCommandToDrawing(app, "GetLabels 1", f.doc->name), kSent);  // not the active one
  QString message;
  // The ":2" name is refused with 254, and the message gives the name without its suffix, since
  // that is what the two open drawings share.
  EXPECT_EQ(ActivateDrawing(app, "Drawing1.dxf:2", "", &message), 254);
  EXPECT_EQ(message, "Повтор названий открытых чертежей: Drawing1.dxf");
  // The result tells which argument named the drawing: 1 when the first is empty and the second is
  // used, 0 when the first one is found.
  EXPECT_EQ(ActivateDrawing(app, "", f.doc->name, &message), 1);
  EXPECT_EQ(ActivateDrawing(app, f.doc->name, "", &message), 0);
  // The unfinished command keeps the drawing busy, so the next send is refused until the pick
  // below supplies its point.
  f.send("_SpecPlace\r");  // waits for a pick
  EXPECT_EQ(SendCommandToDrawing(app, "aimdb", f.doc->name), kBusy);
  EXPECT_EQ(sendFailureMessage(kBusy, f.doc->name), "AutoCAD занят");
  f.line.pick({1, 1, 0});
  EXPECT_TRUE(TrySendCommandToActiveDrawing(app, "GetLabels 2"));
}

TEST(Marking, MarksTheObjectsOfOneAssemblyAndLeavesNoSelectionSet) {
  addon_testing::AddonFixture f;
  cadhost::installHostCommands(f.line);
  cadhost::installAutoCadCommands(f.line);
  const auto app = AcadApplication::inProcess(f.session);
  // Selected beforehand so that the empty pickfirst checked below proves that marking clears the
  // user's selection.
  f.doc->drawing->pickfirst = {f.beam};
  // "FFFFF" is left out of the highlighted list without stopping the call: the handles before and
  // after it are still marked, in the order given.
  MarkObjects(app, {f.columns[0], "FFFFF", f.beam});
  EXPECT_EQ(f.doc->drawing->highlighted, (QStringList{f.columns[0], f.beam}));
  EXPECT_TRUE(f.doc->drawing->pickfirst.isEmpty());
  EXPECT_TRUE(f.doc->drawing->selectionSets.empty());
  // A second marking replaces the first instead of adding to it, so columns[0] and the beam lose
  // their highlight.
  MarkObjects(app, {f.columns[1]});
  EXPECT_EQ(f.doc->drawing->highlighted, QStringList{f.columns[1]});
  UnmarkObjects(app);
  EXPECT_TRUE(f.doc->drawing->highlighted.isEmpty());
}

// AutoCAD's failures reach the user in Russian, with what to do, never as the call's own text.
TEST(AutoCadErrors, ReadInRussianWithWhatToDo) {
  using platform::automation::Error;
  // The last three cases share the code kFailed, so there the message text decides the wording.
  // The drawing name is carried over from it, as with sheet.dxf, while an unrecognised failure
  // gets the general sentence.
  const struct {
    Error error;
    const char* starts;
  } cases[] = {
      {Error(platform::automation::kDisconnected, "AutoCAD.Application.16 does not answer"),
       "AutoCAD не открыт или занят."},
      {Error(platform::automation::kNotRunning, "no running AutoCAD.Application.16"), "AutoCAD не открыт или занят."},
      {Error(platform::automation::kRejected, "busy"), "AutoCAD занят"},
      {Error(platform::automation::kFailed, "no open document sheet.dxf"), "Чертеж sheet.dxf не открыт в AutoCAD"},
      {Error(platform::automation::kFailed, "no active document"), "В AutoCAD не открыт ни один чертеж"},
      {Error(platform::automation::kFailed, "invalid handle 1F"), "AutoCAD не выполнил команду Tarsel"},
  };
  for (const auto& c : cases) {
    const QString text = tarsel::autoCadErrorText(c.error);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
    // Only the complete original message is barred, so a drawing name taken from it may still
    // appear.
    EXPECT_FALSE(text.contains(c.error.message())) << text.toStdString();
    EXPECT_TRUE(text.contains("повторите команду") || text.contains("повторите.") ||
                text.contains("обновите список чертежей"))
        << text.toStdString();
  }
}
