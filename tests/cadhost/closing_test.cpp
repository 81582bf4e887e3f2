// Closing drawings and the window as their user does: a modified drawing is asked about, and
// the answer saves it, drops the change or keeps it open; automation callers close without a
// question.
#include "cadhost/closing.h"
#include "cadhost/host_application.h"
#include "cadhost/main_window.h"
#include "platform/cad/dxf.h"
#include "platform/cad/facades.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform::cad;
using platform::ui::MessageResult;
using platform::ui::ScriptedUi;

namespace {

// frame.dxf saved in a temporary folder and open, then changed through automation as Tarsel
// changes the model.
struct OpenFrame {
  testing_support::TempDir dir;
  QString file = QString::fromStdString((dir / "frame.dxf").string());
  cadhost::HostApplication host;
  ScriptedUi& ui = ScriptedUi::install();

  OpenFrame() {
    auto drawing = std::make_unique<Drawing>();
    writeDxfFile(*drawing, file);
    host.session().open(readDxfFile(file));
    change("CHANGED-1");
  }
  void change(const QString& text) {
    api::Application::inProcess(host.session()).activeDocument().modelSpace().addText(text, {0, 0, 0}, 2.5);
  }
  OpenDocument* doc() { return host.session().documents().empty() ? nullptr : host.session().documents().front().get(); }
  bool fileHolds(const QString& text) const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toLatin1());
  }
};

}  // namespace

// Yes saves and closes, No closes and drops the change, Cancel keeps the drawing open and changed.
TEST(Closing, AModifiedDrawingIsAskedAboutAndTheAnswerIsDone) {
  struct Case {
    MessageResult answer;
    bool closed, saved;
  };
  for (const Case c : {Case{MessageResult::Yes, true, true}, Case{MessageResult::No, true, false},
                       Case{MessageResult::Cancel, false, false}}) {
    SCOPED_TRACE(platform::ui::toString(c.answer));
    OpenFrame f;
    f.ui.answer(c.answer);
    EXPECT_EQ(cadhost::closeDrawing(f.host.session(), *f.doc(), f.ui, "AutoCAD 2004"), c.closed);
    ASSERT_EQ(f.ui.shown().size(), 1u);
    EXPECT_EQ(f.ui.shown()[0].text, "Save changes to frame.dxf?");
    EXPECT_EQ(f.ui.shown()[0].title, "AutoCAD 2004");
    EXPECT_EQ(f.ui.shown()[0].buttons, platform::ui::Buttons::YesNoCancel);
    EXPECT_EQ(f.doc() == nullptr, c.closed);
    EXPECT_EQ(f.fileHolds("CHANGED-1"), c.saved);
    if (!c.closed) {
      EXPECT_TRUE(f.doc()->drawing->modified);
    }
  }
}

TEST(Closing, AnUnchangedDrawingClosesWithoutAQuestion) {
  OpenFrame f;
  f.doc()->drawing->modified = false;
  EXPECT_TRUE(cadhost::closeDrawing(f.host.session(), *f.doc(), f.ui, "AutoCAD 2004"));
  EXPECT_TRUE(f.ui.shown().empty());
  EXPECT_EQ(f.doc(), nullptr);
}

// A drawing never saved is saved as a file the user chooses; choosing none keeps it open.
TEST(Closing, YesForADrawingNeverSavedAsksForItsFile) {
  OpenFrame f;
  f.host.session().close(f.doc()->id);
  f.host.session().open(std::make_unique<Drawing>());
  f.change("NEW-1");
  f.ui.answer(MessageResult::Yes).answerCancel();
  EXPECT_FALSE(cadhost::closeDrawing(f.host.session(), *f.doc(), f.ui, "AutoCAD 2004"));
  ASSERT_NE(f.doc(), nullptr);
  EXPECT_EQ(f.ui.shown().front().text, "Save changes to Drawing2.dxf?");

  const QString chosen = QString::fromStdString((f.dir / "new").string());
  f.ui.clear();
  f.ui.answer(MessageResult::Yes).answerText(chosen);
  EXPECT_TRUE(cadhost::closeDrawing(f.host.session(), *f.doc(), f.ui, "AutoCAD 2004"));
  ASSERT_EQ(f.ui.shown().size(), 2u);
  EXPECT_EQ(f.ui.shown()[1].kind, ScriptedUi::Kind::SaveFile);
  EXPECT_EQ(f.doc(), nullptr);
  QFile saved(chosen + ".dxf");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("NEW-1"));
}

// Closing the window asks about each modified drawing; Cancel on any keeps the program with its
// changes, the drawings saved before it stay saved; Yes for all lets it end.
TEST(Closing, TheWindowAsksBeforeTheProgramEnds) {
  OpenFrame f;
  const QString other = QString::fromStdString((f.dir / "sheet.dxf").string());
  writeDxfFile(Drawing(), other);
  f.host.session().open(readDxfFile(other));
  f.change("CHANGED-2");
  cadhost::MainWindow window(f.host);
  window.show();

  f.ui.answer(MessageResult::Yes).answer(MessageResult::Cancel);
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(f.ui.shown().size(), 2u);
  EXPECT_EQ(f.ui.shown()[1].text, "Save changes to sheet.dxf?");
  EXPECT_TRUE(f.fileHolds("CHANGED-1"));
  EXPECT_EQ(f.host.session().documents().size(), 2u);
  EXPECT_TRUE(f.host.session().documents()[1]->drawing->modified);

  f.ui.clear();
  f.ui.answer(MessageResult::Yes);
  EXPECT_TRUE(window.close());
  ASSERT_EQ(f.ui.shown().size(), 1u);  // frame.dxf is saved already
  QFile saved(other);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("CHANGED-2"));
}

// Automation callers close a modified drawing as before: at once, without a question.
TEST(Closing, AutomationClosesWithoutAsking) {
  OpenFrame f;
  api::Application::inProcess(f.host.session()).activeDocument().object().call("Close");
  EXPECT_TRUE(f.ui.shown().empty());
  EXPECT_EQ(f.doc(), nullptr);
  EXPECT_FALSE(f.fileHolds("CHANGED-1"));
}
