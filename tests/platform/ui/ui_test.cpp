// UI services: the scripted implementation answers and records, Windows filters become Qt's,
// guarded() keeps exceptions out of the event loop, DoEvents does not nest, Qt's own texts
// follow the program's language where Qt's translation is installed.
#include "platform/ui/events.h"
#include "platform/ui/file_filter.h"
#include "platform/ui/guarded.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/scripted_ui.h"
#include "platform/ui/widget_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <QInputDialog>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

using namespace platform::ui;

#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

namespace {

// An input box given a window's frame stands to its right, or to its left where the screen
// ends; the text typed comes back.
TEST(WidgetUi, AnInputBoxStandsBesideTheFrameItIsGiven) {
  setCurrent(std::make_unique<WidgetUi>());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect left(screen.left() + 10, screen.top() + 20, 200, 150);
  const QRect right(screen.right() - 210, screen.top() + 30, 200, 150);
  for (const QRect& frame : {left, right}) {
    QRect box;
    QTimer::singleShot(0, [&box] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      box = dialog->frameGeometry();
      auto* input = qobject_cast<QInputDialog*>(dialog);
      ASSERT_NE(input, nullptr);
      input->setTextValue("7");
      input->accept();
    });
    EXPECT_EQ(current().inputBox("Key", "Bitmaps", "1", frame), QString("7"));
    EXPECT_EQ(box.top(), frame.top());
    if (frame == left) EXPECT_EQ(box.left(), frame.right() + 1);
    else EXPECT_EQ(box.right(), frame.left() - 1);
  }
  setCurrent(nullptr);
}

TEST(ScriptedUi, AnswersInOrderThenDefaultsAndRecordsEveryBox) {
  ScriptedUi& ui = ScriptedUi::install();
  EXPECT_EQ(&current(), &ui);
  ui.answer(MessageResult::No).answerText("42").answerCancel().answerText("/tmp/a.mdb");

  EXPECT_EQ(current().messageBox("Сохранить?", "Zelmo", Buttons::YesNoCancel, Icon::Question), MessageResult::No);
  EXPECT_EQ(current().inputBox("Число", "Ввод", "1"), QString("42"));
  EXPECT_EQ(current().chooseFolder("Папка", "/"), std::nullopt);
  EXPECT_EQ(current().openFileName("Открыть", "RULE files (*.mdb)|*.mdb", "/tmp", "mdb"), QString("/tmp/a.mdb"));
  EXPECT_EQ(ui.pendingAnswers(), 0u);

  // The script is used up: first button for message boxes, Cancel for the rest.
  const struct {
    Buttons buttons;
    MessageResult expected;
  } defaults[] = {{Buttons::Ok, MessageResult::Ok},          {Buttons::OkCancel, MessageResult::Ok},
                  {Buttons::YesNo, MessageResult::Yes},      {Buttons::YesNoCancel, MessageResult::Yes},
                  {Buttons::RetryCancel, MessageResult::Retry}, {Buttons::AbortRetryIgnore, MessageResult::Abort}};
  for (const auto& d : defaults) EXPECT_EQ(current().messageBox("t", "", d.buttons, Icon::None), d.expected);
  EXPECT_EQ(current().saveFileName("Сохранить", "", "", ""), std::nullopt);

  const auto& shown = ui.shown();
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[0].kind, ScriptedUi::Kind::Message);
  EXPECT_EQ(shown[0].text, QString("Сохранить?"));
  EXPECT_EQ(shown[0].title, QString("Zelmo"));
  EXPECT_EQ(shown[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(shown[0].icon, Icon::Question);
  EXPECT_TRUE(shown[0].scripted);
  EXPECT_EQ(shown[1].defaultText, QString("1"));
  EXPECT_EQ(shown[3].filter, QString("RULE files (*.mdb)|*.mdb"));
  EXPECT_EQ(shown[3].defaultExt, QString("mdb"));
  EXPECT_FALSE(shown[4].scripted);
  EXPECT_EQ(shown[10].kind, ScriptedUi::Kind::SaveFile);
  EXPECT_FALSE(shown[10].textAnswer);
  setCurrent(nullptr);
}

TEST(ScriptedUi, AnswerOfTheWrongKindIsATestError) {
  ScriptedUi ui;
  ui.answerText("x");
  EXPECT_THROW(ui.messageBox("t", "", Buttons::Ok, Icon::None), std::logic_error);
  ScriptedUi ui2;
  ui2.answer(MessageResult::Ok);
  EXPECT_THROW(ui2.inputBox("p", "t", ""), std::logic_error);
}

TEST(FileFilter, WindowsFiltersBecomeQtFilters) {
  const struct {
    const char* windows;
    const char* qt;
  } cases[] = {
      {"RULE files (*.mdb)|*.mdb", "RULE files (*.mdb)"},
      {"RULE files (*.mdb)|*.mdb|All files (*.*)|*.*", "RULE files (*.mdb);;All files (*)"},
      {"Pictures|*.bmp;*.dib|", "Pictures (*.bmp *.dib)"},
      {"Bitmaps (*.bmp)|*.bmp;*.dib", "Bitmaps (*.bmp *.dib)"},
      {"|*.spr", "*.spr (*.spr)"},
      {"Проекты (*.spr)|*.spr", "Проекты (*.spr)"},
      {"Already Qt (*.txt);;All (*)", "Already Qt (*.txt);;All (*)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(toQtFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt)) << c.windows;
}

TEST(Guarded, SwallowsSilentAbortAndReportsOtherErrors) {
  ScriptedUi& ui = ScriptedUi::install();
  bool ran = false;
  guarded([&] {
    ran = true;
    throw SilentAbort();
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ui.shown().empty());

  guarded([] { throw std::runtime_error("Файл не найден"); });
  guarded([] { throw 42; });
  guarded([] {});
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[0].text, QString("Файл не найден"));
  EXPECT_EQ(ui.shown()[0].icon, Icon::Critical);
  EXPECT_FALSE(ui.shown()[1].text.isEmpty());
  setCurrent(nullptr);
}

TEST(Guarded, AnErrorInsideTheErrorBoxDoesNotEscape) {
  struct Throwing : ScriptedUi {
    MessageResult messageBox(const QString&, const QString&, Buttons, Icon) override { throw std::runtime_error("box"); }
  };
  setCurrent(std::make_unique<Throwing>());
  guarded([] { throw std::runtime_error("first"); });
  setCurrent(nullptr);
}

TEST(Events, ProcessEventsDoesNotNest) {
  int inner = -1;
  bool outerRan = false;
  QTimer::singleShot(0, [&] {
    outerRan = true;
    inner = processEvents() ? 1 : 0;
  });
  EXPECT_TRUE(processEvents());
  EXPECT_TRUE(outerRan);
  EXPECT_EQ(inner, 0);
  EXPECT_TRUE(processEvents());
}

TEST(Events, WaitCursorSetsAndRestoresTheOverrideCursor) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    WaitCursor outer;
    WaitCursor inner;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WidgetUi, MessageBoxMapsTheClickedButton) {
  setCurrent(nullptr);
  ASSERT_NE(dynamic_cast<WidgetUi*>(&current()), nullptr) << "a QApplication exists, so widgets are the default";
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString("Продолжить?"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(current().messageBox("Продолжить?", "Tarsel", Buttons::YesNo, Icon::Question), MessageResult::No);
}

// Qt's standard buttons and file dialog speak Russian once its translation is installed; without
// the translation file the program goes on in English.
TEST(QtTranslations, StandardTextsInTheProgramsLanguageOrEnglishWithoutTheFile) {
  const auto cancelText = [] {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text();
  };
  testing_support::TempDir empty;
  EXPECT_EQ(installQtTranslations("ru", QString::fromStdString(empty.path().string())), nullptr);
  EXPECT_EQ(cancelText(), "Cancel");

  QTranslator* russian = installQtTranslations("ru");
  ASSERT_NE(russian, nullptr) << "Qt's Russian translation (qtbase_ru.qm) is not installed";
  EXPECT_EQ(cancelText(), "Отмена");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), "&Имя файла:");
  QCoreApplication::removeTranslator(russian);
  delete russian;
  EXPECT_EQ(cancelText(), "Cancel");
}

}  // namespace
