// One transfer from project to exchange file, with the front end's messages recorded.
#include "transfer/frendel/reader_transfer.h"

#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "transfer/kora/kora_api.h"

#include <QFile>

#include <filesystem>
#include <gtest/gtest.h>

namespace transfer {
namespace {

using platform::registry::Hive;
using platform::registry::Registry;
using platform::ui::ScriptedUi;

struct Message {
  ReaderMessage code;
  QByteArray payload;
};

class RecordingFrontEnd : public FrontEnd {
 public:
  bool send(ReaderMessage code, const QByteArray& payload) override {
    if (gone_ >= 0 && int(messages.size()) >= gone_) return false;
    messages.push_back({code, payload});
    return true;
  }
  void goneAfter(int count) { gone_ = count; }
  // The messages as "start 13", "progress 1", "done", "failed <why>".
  std::vector<std::string> summary() const {
    std::vector<std::string> lines;
    for (const auto& m : messages) {
      switch (m.code) {
        case ReaderMessage::Start: lines.push_back("start " + std::to_string(*decodeCount(m.payload))); break;
        case ReaderMessage::Progress: lines.push_back("progress " + std::to_string(*decodeCount(m.payload))); break;
        case ReaderMessage::Done: lines.push_back("done"); break;
        case ReaderMessage::Failed: lines.push_back("failed " + decodeFailure(m.payload).toStdString()); break;
        case ReaderMessage::Step: lines.push_back("step"); break;
      }
    }
    return lines;
  }
  std::vector<Message> messages;

 private:
  int gone_ = -1;
};

QByteArray readAll(const std::filesystem::path& path) {
  QFile f(QString::fromStdString(path.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A host installation of release 2010 in a temporary folder, with its support folder.
class ReaderTransfer : public ::testing::Test {
 protected:
  ReaderTransfer() : registry_(dir_.path() / "registry") {
    std::filesystem::create_directories(support());
    registry_.setValue(Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment", "DataPath",
                       platform::registry::Value::string((dir_.path() / "host").string() + "\\"));
  }

  std::filesystem::path support() const { return dir_.path() / "host/Tavrina/Support"; }
  std::filesystem::path exchangeFile() const { return support() / "~kora11.txt"; }
  QString project(const QByteArray& text) {
    const auto path = dir_.path() / ("p" + std::to_string(++projects_) + ".spr");
    QFile f(QString::fromStdString(path.string()));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return QString::fromStdString(path.string());
  }
  void writeOldExchangeFile() {
    QFile f(QString::fromStdString(exchangeFile().string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
  }
  TransferOutcome run(const QString& target, const QString& projectPath = {}) {
    kora::CKoraAPI kora;
    kora.Init();
    const auto outcome = runTransfer({target, projectPath}, kora, registry_, ui_, frontEnd_);
    kora.Delete();
    return outcome;
  }

  testing_support::TempDir dir_;
  Registry registry_;
  ScriptedUi ui_;
  RecordingFrontEnd frontEnd_;
  int projects_ = 0;
};

TEST_F(ReaderTransfer, TheSampleFrameGivesOneLinePerRodAndEveryMessage) {
  const QString sample = QString::fromStdString((testing_support::sourceDir() / "samples/projects/frame.spr").string());
  ui_.answerText(sample);
  ASSERT_EQ(run("10"), TransferOutcome::Done);

  ASSERT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(ui_.shown()[0].kind, ScriptedUi::Kind::OpenFile);
  EXPECT_EQ(ui_.shown()[0].filter, QStringLiteral("Проекты Kora|*.spr"));

  std::vector<std::string> expected = {"start 13"};
  for (int i = 1; i <= 13; ++i) expected.push_back("progress " + std::to_string(i));
  expected.push_back("done");
  EXPECT_EQ(frontEnd_.summary(), expected);
  EXPECT_EQ(decodeDone(frontEnd_.messages.back().payload),
            QByteArray::fromStdString(exchangeFile().string()));
  EXPECT_EQ(readAll(exchangeFile()), readAll(testing_support::sourceDir() / "tests/transfer/data/frame-kora11.txt"));
}

TEST_F(ReaderTransfer, LinesCountRodsOnlyAndARodWithoutNodesHasFourFields) {
  const QString path = project(
      "KORA-PROJECT 1\nNODE 1 0 0 0\nNODE 2 1.5 0 0\nSECTION 1 \"I 20B1\" \"C245\" 3\n"
      "ROD 1 1 1 2\nELEMENT 2 2 1 2\nROD 3 1\n");
  ASSERT_EQ(run("10", path), TransferOutcome::Done);
  EXPECT_EQ(frontEnd_.summary(),
            (std::vector<std::string>{"start 3", "progress 1", "progress 2", "progress 3", "done"}));
  EXPECT_EQ(readAll(exchangeFile()),
            "1 I 20B1 C245 3 0.000000000000 0.000000000000 0.000000000000 1.500000000000 0.000000000000 "
            "0.000000000000 -1 0.000000 0 0.000000 0.000000 0.000000 0.000000\r\n"
            "2 I 20B1 C245 3\r\n");
  EXPECT_TRUE(ui_.shown().empty()) << "a project named by the caller needs no dialog";
}

TEST_F(ReaderTransfer, FailuresAreReportedAndLeaveTheOldFileAlone) {
  struct Case {
    const char* what;
    QString target;
    QByteArray project;
    std::vector<std::string> messages;
  };
  const QByteArray good = "KORA-PROJECT 1\nSECTION 1 A B 0\nROD 1 1\n";
  const Case cases[] = {
      {"a target somewhere in the argument", "x 10", good,
       {"failed Неверный код версии \"x 10\": ожидается 7, 8, 9 или 10"}},
      {"no target", "", good, {"failed Неверный код версии \"\": ожидается 7, 8, 9 или 10"}},
      {"a release that is not installed", "9", good,
       {"failed Не найдена папка установки: нет значения \"DataPath\" в разделе реестра "
        "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora\\KelvianSteel\\2009\\Environment\""}},
      {"an empty project", "10", "KORA-PROJECT 1\n", {"failed Проект не содержит элементов"}},
      {"a malformed project", "10", "KORA-PROJECT 1\nROD 1 1\n", {}},
  };
  for (const Case& c : cases) {
    writeOldExchangeFile();
    frontEnd_.messages.clear();
    EXPECT_EQ(run(c.target, project(c.project)), TransferOutcome::Failed) << c.what;
    const auto summary = frontEnd_.summary();
    if (c.messages.empty()) {
      ASSERT_EQ(summary.size(), 1u) << c.what;
      EXPECT_NE(summary[0].find("строка 2: нет сечения 1"), std::string::npos) << summary[0];
    } else {
      EXPECT_EQ(summary, c.messages) << c.what;
    }
    EXPECT_EQ(readAll(exchangeFile()), "old\r\n") << c.what;
  }
  EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(ReaderTransfer, AFileThatCannotBeWrittenIsAFailureAfterStart) {
  std::filesystem::remove_all(support());
  ASSERT_EQ(run("10", project("KORA-PROJECT 1\nSECTION 1 A B 0\nROD 1 1\n")), TransferOutcome::Failed);
  const auto summary = frontEnd_.summary();
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0], "start 1");
  EXPECT_EQ(summary[1].rfind("failed Не удалось создать файл", 0), 0u) << summary[1];
}

TEST_F(ReaderTransfer, ACancelledChoiceEndsWithoutAMessage) {
  writeOldExchangeFile();
  ui_.answerCancel();
  EXPECT_EQ(run("10"), TransferOutcome::Cancelled);
  EXPECT_TRUE(frontEnd_.messages.empty());
  EXPECT_EQ(readAll(exchangeFile()), "old\r\n");
}

TEST_F(ReaderTransfer, AFrontEndThatGoesAwayStopsTheTransferWithoutReplacingTheFile) {
  writeOldExchangeFile();
  frontEnd_.goneAfter(2);
  EXPECT_EQ(run("10", project("KORA-PROJECT 1\nSECTION 1 A B 0\nROD 1 1\nROD 2 1\nROD 3 1\n")),
            TransferOutcome::FrontEndGone);
  EXPECT_EQ(frontEnd_.summary(), (std::vector<std::string>{"start 3", "progress 1"}));
  EXPECT_EQ(readAll(exchangeFile()), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(support()), {}), 1) << "no temporary file is left";
}

}  // namespace
}  // namespace transfer
