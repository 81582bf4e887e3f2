// Lumex's dialog and session in this process: the arguments, the missing AutoCAD, one reader at
// a time, and failures shown instead of imported.
#include "transfer/lumex/kora2melv.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/transfer/lumex/wait_until.h"
#include "transfer/core/messages.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace transfer {
namespace {

using platform::ui::ScriptedUi;
using platform::winmsg::Hwnd;
using testing::waitUntil;

TEST(LumexArguments, TargetIsKeptAndTheHandleReadAsHexadecimal) {
  const auto both = parseLumexArguments({"10", "1A2F0"});
  EXPECT_EQ(both.target, QStringLiteral("10"));
  EXPECT_EQ(both.cadWindow, 0x1A2F0u);
  EXPECT_TRUE(both.problem.isEmpty());

  EXPECT_EQ(parseLumexArguments({}).cadWindow, 0u);
  EXPECT_EQ(parseLumexArguments({"10"}).cadWindow, 0u);
  const auto junk = parseLumexArguments({"10", "zz"});
  EXPECT_EQ(junk.cadWindow, 0u);
  EXPECT_TRUE(junk.problem.contains(QStringLiteral("\"zz\""))) << junk.problem.toStdString();
}

// A test with its own runtime folder, scripted message boxes and, when asked, an AutoCAD window.
class LumexDialog : public ::testing::Test {
 protected:
  LumexDialog() : runtime_("STEELSUITE_RUNTIME", (dir_.path() / "runtime").string()), ui_(ScriptedUi::install()) {}
  ~LumexDialog() override { platform::ui::setCurrent(nullptr); }

  Hwnd openCadWindow() {
    cad_ = std::make_unique<platform::winmsg::Endpoint>(QStringLiteral("AfxMDIFrame70"), QStringLiteral("AutoCAD 2006"));
    cad_->onCopyData = [this](Hwnd, quint32, const QByteArray& payload) -> qint64 {
      cadCommands_.append(decodeCadCommand(payload).value_or(QString()));
      return 1;
    };
    return cad_->handle();
  }
  // A dialog whose "reader" is sleep: the target argument is its number of seconds.
  std::unique_ptr<Tkora2melv> dialog(const QStringList& args) {
    auto form = std::make_unique<Tkora2melv>(parseLumexArguments(args), ReaderCommand{QStringLiteral("sleep"), {}});
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  QStringList messages() const {
    QStringList texts;
    for (const auto& box : ui_.shown()) texts << box.text;
    return texts;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv runtime_;
  ScriptedUi& ui_;
  std::unique_ptr<platform::winmsg::Endpoint> cad_;
  QStringList cadCommands_;
};

TEST_F(LumexDialog, WithoutALiveAutoCadWindowItSaysSoAndCloses) {
  const QString notFound = QStringLiteral("Не найден AutoCAD. Программа будет закрыта");
  struct Case {
    QStringList args;
    qsizetype boxes;
  };
  for (const Case& c : {Case{{}, 1}, Case{{"10"}, 1}, Case{{"10", "zz"}, 2}, Case{{"10", "7FFFFFF0"}, 1}}) {
    ui_.clear();
    auto form = dialog(c.args);
    ASSERT_TRUE(waitUntil([&] { return !form->isVisible(); })) << c.args.join(' ').toStdString();
    ASSERT_EQ(messages().size(), c.boxes) << c.args.join(' ').toStdString();
    EXPECT_EQ(messages().last(), notFound);
  }
}

TEST_F(LumexDialog, ASecondPressStartsNoSecondReaderAndACancelledReaderFreesTheButton) {
  auto form = dialog({"1", platform::winmsg::toHex(openCadWindow())});
  auto* button = form->findChild<QPushButton*>(QStringLiteral("Bloadpr"));
  ASSERT_TRUE(form->isVisible());
  button->click();
  const qint64 reader = form->session().readerPid();
  ASSERT_GT(reader, 0);
  EXPECT_FALSE(button->isEnabled());
  button->click();
  QString error;
  EXPECT_FALSE(form->session().startReader(&error));
  EXPECT_EQ(form->session().readerPid(), reader);

  ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); })) << "the reader ended without a message";
  EXPECT_EQ(form->session().state(), TransferSession::State::Waiting);
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(LumexDialog, AReaderThatEndsDuringTheImportIsAFailureShownToTheUser) {
  auto form = dialog({"1", platform::winmsg::toHex(openCadWindow())});
  auto* button = form->findChild<QPushButton*>(QStringLiteral("Bloadpr"));
  auto* bar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  button->click();
  form->session().handleCopyData(quint32(ReaderMessage::Start), encodeCount(5));
  form->session().handleCopyData(quint32(ReaderMessage::Progress), encodeCount(2));
  form->session().handleCopyData(quint32(ReaderMessage::Step), {});
  EXPECT_TRUE(button->isHidden());
  EXPECT_EQ(bar->maximum(), 5);
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Подождите, идет импорт проекта..."));

  ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
  EXPECT_EQ(messages().front(),
            QStringLiteral("Проект не импортирован.\nПрограмма чтения проекта завершилась, не закончив импорт"));
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(cadCommands_.isEmpty());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(LumexDialog, AReportedFailureOrADoneWithoutFileIsShownAndNotImported) {
  struct Case {
    ReaderMessage code;
    QByteArray payload;
    QString shown;
  };
  const Case cases[] = {
      {ReaderMessage::Failed, encodeFailure(QStringLiteral("Проект не содержит элементов")),
       QStringLiteral("Проект не импортирован.\nПроект не содержит элементов")},
      {ReaderMessage::Done, *encodeDone(""),
       QStringLiteral("Проект не импортирован.\nПрограмма чтения проекта не записала обменный файл")},
  };
  auto form = dialog({"3", platform::winmsg::toHex(openCadWindow())});
  auto* button = form->findChild<QPushButton*>(QStringLiteral("Bloadpr"));
  for (const Case& c : cases) {
    ui_.clear();
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    button->click();
    form->session().handleCopyData(quint32(c.code), c.payload);
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages().front(), c.shown);
    EXPECT_EQ(form->session().state(), TransferSession::State::Waiting);
  }
  EXPECT_TRUE(cadCommands_.isEmpty());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(LumexDialog, DoneSendsTheReadCommandAndCloses) {
  auto form = dialog({"3", platform::winmsg::toHex(openCadWindow())});
  form->findChild<QPushButton*>(QStringLiteral("Bloadpr"))->click();
  form->session().handleCopyData(quint32(ReaderMessage::Done), *encodeDone("/h/~kora11.txt"));
  ASSERT_TRUE(waitUntil([&] { return !form->isVisible(); }));
  EXPECT_EQ(cadCommands_, QStringList{QStringLiteral("kora11 ")});
  EXPECT_TRUE(messages().isEmpty());
}

// Only the reader Lumex started is heard: another process of the same user is turned away.
TEST_F(LumexDialog, MessagesFromAnotherProcessAreRefused) {
  auto form = dialog({"3", platform::winmsg::toHex(openCadWindow())});
  auto send = [&](ReaderMessage code, const char* text) {
    QProcess stranger;
    stranger.start(QStringLiteral(WINMSG_PEER), {"send", platform::winmsg::toHex(form->session().windowHandle()), "0",
                                                 QString::number(quint32(code)), QString::fromLatin1(text)});
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QProcess::NotRunning || (stranger.waitForFinished(5), false); }));
    return QString::fromLatin1(stranger.readAllStandardOutput()).trimmed();
  };
  // No reader runs: the message arrives and is ignored.
  EXPECT_EQ(send(ReaderMessage::Done, "/h/~kora11.txt"), QStringLiteral("RESULT handled 0"));
  EXPECT_EQ(form->session().state(), TransferSession::State::Waiting);

  form->findChild<QPushButton*>(QStringLiteral("Bloadpr"))->click();
  EXPECT_EQ(send(ReaderMessage::Done, "/h/~kora11.txt"), QStringLiteral("RESULT the window refused the message 0"));
  EXPECT_EQ(send(ReaderMessage::Failed, "stop"), QStringLiteral("RESULT the window refused the message 0"));
  EXPECT_EQ(form->session().state(), TransferSession::State::ReaderRunning);
  QCoreApplication::processEvents();
  EXPECT_TRUE(cadCommands_.isEmpty());
  EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
}  // namespace transfer
