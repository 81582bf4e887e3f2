// The picture explorer as a key picker on the sample pictures, offscreen.
#include "zelmo/bitmaps/bitmap_explorer.h"

#include "platform/settings/settings.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/database_states.h"
#include "tests/support/modal_answer.h"
#include "tests/support/named_pipe.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "tests/support/temp_dir.h"
#include "tests/zelmo/bitmaps/damaged_library.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

namespace zelmo::bitmaps {
namespace {

class ExplorerTest : public ::testing::Test {
 protected:
  ExplorerServices services() {
    const auto data = sample.hostRoot() / "Tavrina" / "Data";
    ExplorerServices s;
    s.bitmapsConnection = "DBQ=" + QString::fromStdString((data / "MirelBitmaps.mdb").string());
    s.rulesConnection = "DBQ=" + QString::fromStdString((data / "MirelRules.mdb").string());
    s.libraryFolder = QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string());
    s.caption = [](int n) { return QString("caption %1").arg(n); };
    s.message = [](int n) { return QString("message %1").arg(n); };
    return s;
  }
  // Runs the explorer modally; `act` runs inside it and closes it.
  int run(BitmapExplorer& explorer, const std::function<void()>& act) {
    QTimer::singleShot(0, &explorer, act);
    return explorer.exec();
  }
  // Gives the file to "Add new bitmaps to DB from BMP" with a picture chosen in the tree; the group
  // picker, when it is asked, takes the group proposed. Whether it was asked.
  bool addFromFile(const QString& file);

  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
};

TEST_F(ExplorerTest, PicksAKeyOnOkAndKeepsTheStartOnCancel) {
  BitmapExplorer picker(services());
  picker.lKeyStart = picker.lKeyResult = 1002;
  run(picker, [&] {
    EXPECT_EQ(picker.tree()->currentItem()->text(0), "Fin plate");
    EXPECT_TRUE(picker.command("changeName")->isEnabled());
    picker.selectKey(1004);
    picker.grab().save(QString::fromStdString((std::filesystem::path(std::getenv("SUITE_BINARY_DIR")) / "bitmap-explorer.png").string()));
    picker.accept();
  });
  EXPECT_EQ(picker.lKeyStart, 1004);
  EXPECT_EQ(picker.lWidth, 122);

  BitmapExplorer cancelled(services());
  cancelled.lKeyStart = cancelled.lKeyResult = 1002;
  run(cancelled, [&] {
    cancelled.selectKey(1005);
    cancelled.reject();
  });
  EXPECT_EQ(cancelled.lKeyStart, 1002);
}

TEST_F(ExplorerTest, ADeletedKeyIsNeverHandedBack) {
  BitmapExplorer picker(services());
  picker.lKeyStart = picker.lKeyResult = 1001;
  ui.answer(platform::ui::MessageResult::Yes);
  run(picker, [&] {
    picker.selectKey(1003);
    picker.command("deleteBMP")->trigger();
    picker.accept();
  });
  EXPECT_EQ(picker.lKeyStart, 1001);
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_TRUE(ui.shown().back().text.contains("BC_Haunch")) << ui.shown().back().text.toStdString();  // names the rule
}

TEST_F(ExplorerTest, RekeyingSaysWhyAKeyIsRefusedAndAsksAgain) {
  BitmapExplorer explorer(services());
  ui.answerText("1001").answer(platform::ui::MessageResult::Ok).answerText("-4").answer(platform::ui::MessageResult::Ok).answerText("2040");
  QRect frame;
  run(explorer, [&] {
    explorer.selectKey(1002);
    frame = explorer.frameGeometry();
    explorer.command("changeKey")->trigger();
    explorer.accept();
  });
  ASSERT_EQ(ui.shown().size(), 5u);
  EXPECT_EQ(ui.shown()[0].beside, frame);  // the key box stands beside the explorer
  EXPECT_TRUE(ui.shown()[1].text.contains("1001")) << ui.shown()[1].text.toStdString();
  EXPECT_EQ(ui.shown()[3].kind, platform::ui::ScriptedUi::Kind::Message);
  EXPECT_EQ(ui.shown()[4].defaultText, "-4");  // the last refused answer is offered again
  EXPECT_EQ(explorer.lKeyStart, 2040);
  const BitmapLibrary library(services().bitmapsConnection, services().libraryFolder);
  EXPECT_FALSE(library.read(2040).isNull());
}

// Runs the event loop until the condition holds or thirty seconds have passed (sanitized builds
// on a loaded machine are slow).
bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return condition();
}

QImage sameFormat(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The picture a stand-in editor saves, written to "edited.bmp" in its folder.
QImage editedPicture(const std::filesystem::path& folder) {
  QImage edited(30, 20, QImage::Format_RGB32);
  edited.fill(Qt::red);
  EXPECT_TRUE(edited.save(QString::fromStdString((folder / "edited.bmp").string()), "BMP"));
  return edited;
}

// Makes a shell script in the folder the picture editor of the settings, started with the
// argument "--new window" before the picture's file; `body` finds its folder in $here.
void useStandInEditor(platform::settings::SettingsStore& settings, const std::filesystem::path& folder,
                      const char* body) {
  const QString script = QString::fromStdString((folder / "stand-in editor").string());
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("#!/bin/sh\nhere=$(dirname \"$0\")\n") + body);
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  settings.saveSetting("Zelmo", "Settings", "PictureEditor", "\"" + script + "\" \"--new window\"");
}

TEST_F(ExplorerTest, TheOutsideEditorsSavesAreStoredWhileItRunsAndTheClipboardIsLeftAlone) {
  // A stand-in editor in a folder whose name needs quoting: it checks that its arguments came
  // one by one, saves the edited picture over the file it was given, and stays open until told.
  testing_support::TempDir folder;
  const std::filesystem::path editorFolder = folder / "picture editor";
  std::filesystem::create_directories(editorFolder);
  const QImage edited = editedPicture(editorFolder);
  platform::settings::SettingsStore settings = platform::settings::SettingsStore::fromEnvironment();
  ExplorerServices s = services();
  s.settings = &settings;
  useStandInEditor(settings, editorFolder,
                   "[ \"$#\" = 2 ] && [ \"$1\" = \"--new window\" ] || exit 3\n"
                   "printf %s \"$2\" > \"$here/file\"\n"
                   "cat \"$here/edited.bmp\" > \"$2\"\n"
                   "for i in $(seq 600); do [ -e \"$here/release\" ] && exit 0; sleep 0.1; done\n");
  const BitmapLibrary library(s.bitmapsConnection, s.libraryFolder);
  QApplication::clipboard()->setText("the user's own text");

  QString editedFile;
  {
    BitmapExplorer explorer(s);
    run(explorer, [&] {
      explorer.selectKey(1002);
      explorer.command("editOLE")->trigger();
      EXPECT_FALSE(explorer.tree()->isEnabled());  // while the editor is open
      EXPECT_TRUE(waitFor([&] { return sameFormat(library.read(1002)) == edited; }));
      EXPECT_FALSE(explorer.tree()->isEnabled());
      EXPECT_EQ(sameFormat(explorer.findChild<QLabel*>()->pixmap().toImage()).size(), edited.size());
      QFile(QString::fromStdString((editorFolder / "release").string())).open(QIODevice::WriteOnly);
      EXPECT_TRUE(waitFor([&] { return explorer.tree()->isEnabled(); }));
      explorer.accept();
    });
    QFile file(QString::fromStdString((editorFolder / "file").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    editedFile = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(editedFile.endsWith("/Fin plate.bmp")) << editedFile.toStdString();
  }
  EXPECT_FALSE(QFile::exists(editedFile));  // the picture's file goes with the explorer
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's own text");
  EXPECT_TRUE(ui.shown().empty());
}

// A save the editor has not finished, a BMP file cut short, is no picture: what the file lacks
// is not stored as noise, and the picture stays as it was.
TEST_F(ExplorerTest, AnUnfinishedSaveOfTheOutsideEditorIsNotStored) {
  testing_support::TempDir folder;
  editedPicture(folder.path());
  platform::settings::SettingsStore settings = platform::settings::SettingsStore::fromEnvironment();
  ExplorerServices s = services();
  s.settings = &settings;
  useStandInEditor(settings, folder.path(), "head -c 100 \"$here/edited.bmp\" > \"$2\"\n");
  const BitmapLibrary library(s.bitmapsConnection, s.libraryFolder);
  const QImage before = library.read(1002);
  BitmapExplorer explorer(s);
  run(explorer, [&] {
    explorer.selectKey(1002);
    explorer.command("editOLE")->trigger();
    EXPECT_TRUE(waitFor([&] { return explorer.tree()->isEnabled(); }));  // the editor has ended
    explorer.accept();
  });
  EXPECT_EQ(library.read(1002), before);
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(ExplorerTest, AMissingPictureEditorIsNamedInAMessage) {
  platform::settings::SettingsStore settings = platform::settings::SettingsStore::fromEnvironment();
  settings.saveSetting("Zelmo", "Settings", "PictureEditor", "no-such-picture-editor");
  ExplorerServices s = services();
  s.settings = &settings;
  BitmapExplorer explorer(s);
  run(explorer, [&] {
    explorer.selectKey(1002);
    explorer.command("editOLE")->trigger();
    EXPECT_TRUE(explorer.tree()->isEnabled());
    explorer.accept();
  });
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown().back().text.contains("no-such-picture-editor")) << ui.shown().back().text.toStdString();
}

// Closes a group picker as soon as it shows, so that a test goes on, and remembers that one did;
// `take` answers it with OK and the group proposed.
struct GroupPickerWatch {
  explicit GroupPickerWatch(bool take = false) {
    QObject::connect(&closer, &QTimer::timeout, [this, take] {
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == "frmGroup") {
        asked = true;
        if (take)
          static_cast<QDialog*>(modal)->accept();
        else
          modal->close();
      }
    });
    closer.start(5);
  }
  bool asked = false;
  QTimer closer;
};

bool ExplorerTest::addFromFile(const QString& file) {
  ui.answerText(file);
  const GroupPickerWatch groups(true);
  BitmapExplorer explorer(services());
  run(explorer, [&] {
    explorer.selectKey(1002);
    explorer.command("newBMP")->trigger();
    explorer.accept();
  });
  return groups.asked;
}

// A bitmap file whose header claims 100,000 by 100,000 pixels is refused with why before a
// group is asked for, and nothing is added.
TEST_F(ExplorerTest, ABitmapTooLargeForMemoryIsRefusedBeforeTheGroupIsAsked) {
  const testing_support::TempDir dir;
  QFile huge(QString::fromStdString((dir / "huge.bmp").string()));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  QByteArray header(54, '\0');
  header[0] = 'B';
  header[1] = 'M';
  header[14] = 40;  // the info header
  qToLittleEndian<qint32>(100000, header.data() + 18);
  qToLittleEndian<qint32>(100000, header.data() + 22);
  huge.write(header);
  huge.close();
  EXPECT_FALSE(addFromFile(huge.fileName()));
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_TRUE(ui.shown().back().text.contains(huge.fileName() + ": its header claims 100000 by 100000 pixels"))
      << ui.shown().back().text.toStdString();
}

// A bitmap file or a resource library that is a named pipe, or a link to one, is refused at once
// with its name and why: nothing waits on the pipe, and no group is asked for first.
TEST_F(ExplorerTest, ANamedPipeIsRefusedAtOnceAsABitmapFileAndAsALibrary) {
  const testing_support::TempDir dir;
  for (const char* command : {"newBMP", "newDLL"}) {
    const testing_support::NamedPipe pipe(dir / (std::string("pictures.") + (command == std::string("newBMP") ? "bmp" : "dll")));
    for (const std::filesystem::path& file : {pipe.path(), pipe.link()}) {
      SCOPED_TRACE(std::string(command) + " " + file.string());
      ui.clear();
      ui.answerText(QString::fromStdString(file.string()));
      const GroupPickerWatch groups;
      BitmapExplorer explorer(services());
      run(explorer, [&] {
        explorer.selectKey(1002);
        EXPECT_TRUE(pipe.returnsAtOnce([&] { explorer.command(command)->trigger(); }));
        explorer.accept();
      });
      EXPECT_FALSE(groups.asked);
      ASSERT_EQ(ui.shown().size(), 2u);
      EXPECT_TRUE(ui.shown().back().text.contains(QString::fromStdString(file.string()) + ": it is a named pipe, not a regular file"))
          << ui.shown().back().text.toStdString();
    }
  }
}

// With the picture database held by another program, each change of the explorer says what was
// not done and names the file and why, not a bad picture; nothing is changed.
TEST_F(ExplorerTest, AHeldPictureDatabaseIsNamedWithItsCauseByEveryChange) {
  const testing_support::TempDir dir;
  const QString bmp = QString::fromStdString((dir / "gusset.bmp").string());
  QImage picture(12, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(bmp, "BMP"));
  const std::filesystem::path file = sample.hostRoot() / "Tavrina" / "Data" / "MirelBitmaps.mdb";
  const struct {
    const char* command;
    std::function<void()> answers;
    const char* notDone;
  } cases[] = {
      {"newBMP", [&] {
         ui.answerText(bmp);
         testing_support::whenModalShown("frmGroup", [](QWidget& d) { static_cast<QDialog&>(d).accept(); });
       }, "The picture was not added:"},
      {"changeKey", [&] { ui.answerText("2040"); }, "The key was not changed:"},
      {"changeName", [&] { ui.answerText("Gusset"); }, "The name was not changed:"},
      {"deleteBMP", [&] { ui.answer(platform::ui::MessageResult::Yes); }, "The picture was not deleted:"},
  };
  const BitmapLibrary library(services().bitmapsConnection, services().libraryFolder);
  const qsizetype before = library.entries().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ui.clear();
    BitmapExplorer explorer(services());
    explorer.lKeyStart = explorer.lKeyResult = 1002;
    run(explorer, [&] {
      const testing_support::HeldDatabase held(file, testing_support::HeldDatabase::Hold::Writing);
      c.answers();
      explorer.command(c.command)->trigger();
      explorer.reject();
    });
    ASSERT_FALSE(ui.shown().empty());
    const QString told = ui.shown().back().text;
    EXPECT_TRUE(told.startsWith(c.notDone)) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString(file.string()) + ": it is in use by another program")) << told.toStdString();
    EXPECT_FALSE(told.contains("message 170")) << told.toStdString();
  }
  const QList<LibraryEntry> after = library.entries();
  EXPECT_EQ(after.size(), before);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const LibraryEntry& e) { return e.key == 1002 && e.name == "Fin plate"; }));
}

// The picture database as text, to see that nothing in it changed.
QString dump(const std::filesystem::path& file) {
  QProcess p;
  p.start("sqlite3", {QString::fromStdString(file.string()), ".dump"});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A BMP file cut short (its first 100 bytes) or a PNG picture under a .bmp name is refused with
// what it is before a group is asked for, as bytes that are no picture are, and nothing is
// written: a picture would have been given the pixels the file lacks.
TEST_F(ExplorerTest, ABitmapFileCutShortOrOfAnotherKindIsRefusedAndNothingIsWritten) {
  const testing_support::TempDir dir;
  QImage joint(64, 48, QImage::Format_RGB32);
  joint.fill(Qt::darkCyan);
  QByteArray bmp, png;
  for (auto [bytes, format] : {std::pair{&bmp, "BMP"}, std::pair{&png, "PNG"}}) {
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(joint.save(&buffer, format));
  }
  const struct {
    const char* file;
    QByteArray bytes;
    const char* why;
  } cases[] = {
      {"cut.bmp", bmp.left(100), "it is cut short: its 64 by 48 pixels take 9216 bytes, it holds 46 of them."},
      {"renamed.bmp", png, "it is no BMP file: it holds a picture in PNG format."},
      {"random.bmp", QByteArray(100, '\x5a'), "it holds no picture that can be read ("},
  };
  const std::filesystem::path database = sample.hostRoot() / "Tavrina" / "Data" / "MirelBitmaps.mdb";
  const QString before = dump(database);
  ASSERT_TRUE(before.contains("BitmapIndex"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = QString::fromStdString((dir / c.file).string());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    ui.clear();
    EXPECT_FALSE(addFromFile(file));
    ASSERT_EQ(ui.shown().size(), 2u);
    EXPECT_TRUE(ui.shown().back().text.startsWith("message 170\r\n" + file + ": " + c.why))
        << ui.shown().back().text.toStdString();
    EXPECT_EQ(dump(database), before);
  }
}

// A bitmap resource that is no whole picture is refused with why when it is chosen, and nothing
// is written: the library would have been indexed for a picture of noise.
TEST_F(ExplorerTest, ALibraryResourceCutShortIsRefusedAndNothingIsWritten) {
  const testing_support::TempDir dir;
  const QString library = QString::fromStdString((dir / "Damaged.dll").string());
  ASSERT_TRUE(writeDamagedLibrary(services().libraryFolder, library));
  const std::filesystem::path database = sample.hostRoot() / "Tavrina" / "Data" / "MirelBitmaps.mdb";
  const QString before = dump(database);
  ui.answerText(library);
  QTimer chooser;  // takes the first resource the chooser lists
  QObject::connect(&chooser, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->findChild<QLabel*>("lblResource")) {
      modal->findChild<QListWidget*>()->setCurrentRow(0);
      static_cast<QDialog*>(modal)->accept();
    }
  });
  chooser.start(5);
  BitmapExplorer explorer(services());
  run(explorer, [&] {
    explorer.selectKey(1002);
    explorer.command("newDLL")->trigger();
    explorer.accept();
  });
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown().back().text,
            "message 170\r\n" + library +
                ": bitmap JOINT_A: it is cut short: its 120 by 800 pixels take 288000 bytes, it holds "
                "28800 of them.");
  EXPECT_EQ(dump(database), before);
}

// A picture larger than the window is shown whole, scaled down with its proportions kept; the
// window keeps its size, so its OK and Cancel stay where they were.
TEST_F(ExplorerTest, ALargePictureIsScaledDownAndTheWindowKeepsItsSize) {
  QImage large(3000, 2000, QImage::Format_RGB32);
  large.fill(Qt::darkGreen);
  const int32_t key = BitmapLibrary(services().bitmapsConnection, services().libraryFolder)
                          .write(large, "Large", "Plates",
                                 BitmapStore(services().bitmapsConnection, services().rulesConnection).nextFreeKey());
  BitmapExplorer explorer(services());
  run(explorer, [&] {
    const QSize size = explorer.size();
    explorer.selectKey(key);
    // The layout asks again from the splitter up to the window, a posted request a step.
    for (int step = 0; step < 4; ++step) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(explorer.size(), size);
    const auto* picture = explorer.findChild<QLabel*>();
    const QSize shown = picture->pixmap().size();
    EXPECT_TRUE(picture->contentsRect().size().expandedTo(shown) == picture->contentsRect().size())
        << testing::PrintToString(shown);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 1.5, 0.02) << testing::PrintToString(shown);
    for (const QPushButton* button : explorer.findChildren<QPushButton*>())
      EXPECT_TRUE(explorer.rect().contains(QRect(button->mapTo(&explorer, QPoint()), button->size())))
          << button->text().toStdString();
    explorer.accept();
  });
  EXPECT_EQ(explorer.lKeyStart, key);
  EXPECT_EQ(explorer.lWidth, 3002);
}

// A place saved larger than the screen (as a large picture once made the window) comes back
// within the screen.
TEST_F(ExplorerTest, APlaceSavedLargerThanTheScreenComesBackWithinIt) {
  platform::settings::SettingsStore settings = platform::settings::SettingsStore::fromEnvironment();
  for (const char* size : {"MainWidth", "MainHeight"}) settings.saveSetting("Zelmo", "Settings", size, "46455");
  ExplorerServices s = services();
  s.settings = &settings;
  BitmapExplorer explorer(s);
  const QRect room = explorer.screen()->availableGeometry();
  EXPECT_TRUE(room.contains(explorer.geometry()))
      << testing::PrintToString(explorer.geometry()) << " " << testing::PrintToString(room);
}

// The group picker asks its question inside the box, not only in a title bar.
TEST(BitmapPickers, TheGroupPickerSaysWhatItAsks) {
  QStringList groups{"Plates"};
  QString prompt;
  testing_support::whenModalShown("frmGroup", [&prompt](QWidget& dialog) {
    if (auto* label = dialog.findChild<QLabel*>("lblGroup")) prompt = label->text();
    dialog.close();
  });
  pickGroup(nullptr, groups, "Plates", [](int n) { return n == 311 ? QStringLiteral("Select group for BMP") : QString(); });
  EXPECT_EQ(prompt, QStringLiteral("Select group for BMP"));
}

}  // namespace
}  // namespace zelmo::bitmaps
