// The Excel stand-in: ranges, Excel's text-to-number rule, and workbooks read back by openpyxl.
#include "platform/excel/excel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

#include "platform/process/process.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace excel = platform::excel;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

// Every non-empty cell of the first sheet as "A1=<python repr>" lines, read by openpyxl.
QString readBack(const QString& file) {
  const QString script = QStringLiteral(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in wb.worksheets:\n"
      "    for row in ws.iter_rows():\n"
      "        for c in row:\n"
      "            if c.value is not None: print(ws.title + '!' + c.coordinate + '=' + repr(c.value))\n");
  // The distribution's python carries python3-openpyxl; a python3 earlier on PATH may not.
  QString errors;
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    QByteArray out;
    QString error;
    if (platform::process::runAndWait(QString::fromLatin1(python), {QStringLiteral("-c"), script, file}, {}, nullptr,
                                      &error, &out, 60000) == 0)
      return QString::fromUtf8(out);
    errors += error;
  }
  ADD_FAILURE() << "no python3 with openpyxl read the workbook: " << errors.toStdString();
  return {};
}

// Runs a program's life in the process of a death test: an application, the Excel of the
// program's commands, `work` with its boxes recorded, then the end as a program's "Выход"
// runs it (the event loop quits, the application goes). Exits 0 when no box was shown from the
// quit on and `written` holds the workbooks of the output folder, else 1 saying what differed.
[[noreturn]] void liveAndEnd(const std::function<void(excel::Application&, const platform::ui::ScriptedUi&)>& work,
                             const QStringList& written) {
  int argc = 1;
  char name[] = "excel_test";
  char* argv[] = {name, nullptr};
  size_t boxesBefore = 0;
  platform::ui::ScriptedUi* ui = nullptr;
  {
    QApplication app(argc, argv);
    ui = &platform::ui::ScriptedUi::install();
    excel::Application::resetForTesting();
    excel::Application* excel = excel::Application::createObject(QStringLiteral("Excel.Application"));
    excel->setVisible(true);
    work(*excel, *ui);
    boxesBefore = ui->shown().size();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
  }
  int failures = 0;
  for (size_t i = boxesBefore; i < ui->shown().size(); ++i, ++failures)
    std::cerr << "box at the end: " << ui->shown()[i].text.toStdString() << "\n";
  const QStringList files =
      QDir(excel::Application::outputFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
  if (files != written) {
    std::cerr << "workbooks written: " << files.join(QLatin1Char(',')).toStdString() << "\n";
    ++failures;
  }
  std::exit(failures == 0 ? 0 : 1);
}

}  // namespace

TEST(ExcelRanges, ParsesA1References) {
  struct Case { const char* text; int r1, c1, r2, c2; };
  for (const Case& c : {Case{"A1", 0, 0, 0, 0}, Case{"b7", 6, 1, 6, 1}, Case{"$AA$10", 9, 26, 9, 26},
                        Case{"C2:A1", 0, 0, 1, 2}, Case{"XFD1048576", 1048575, 16383, 1048575, 16383}}) {
    const auto [from, to] = excel::parseRange(QString::fromLatin1(c.text));
    EXPECT_EQ(from.row, c.r1) << c.text;
    EXPECT_EQ(from.column, c.c1) << c.text;
    EXPECT_EQ(to.row, c.r2) << c.text;
    EXPECT_EQ(to.column, c.c2) << c.text;
  }
  for (const char* bad : {"", "1A", "A0", "A1:B2:C3", "XFE1", "A1048577", "A 1"})
    EXPECT_THROW(excel::parseRange(QString::fromLatin1(bad)), excel::ExcelError) << bad;
}

TEST(ExcelValues, TextThatReadsAsNumberBecomesNumber) {
  struct Case { QString in; QVariant out; };
  const Case cases[] = {
      {QStringLiteral("12"), 12.0},         {QStringLiteral("-3.25"), -3.25},
      {QStringLiteral(" 7 "), 7.0},         {QStringLiteral("1e3"), 1000.0},
      {QStringLiteral("2,5"), QStringLiteral("2,5")},
      {QStringLiteral("К12"), QStringLiteral("К12")},
      {QStringLiteral("'0012"), QStringLiteral("0012")},
      {QStringLiteral("12."), 12.0},        {QStringLiteral("."), QStringLiteral(".")},
  };
  for (const Case& c : cases) EXPECT_EQ(excel::storedValue(c.in), c.out) << c.in.toStdString();
}

TEST(ExcelWorkbook, CellsReadBackWithOpenpyxl) {
  TempDir dir;
  ScopedEnv output("STEELSUITE_OUTPUT", dir.path().string());
  excel::Application::resetForTesting();
  excel::Application* app = excel::Application::createObject(QStringLiteral("Excel.Application"));
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(excel::Application::getActiveObject(QStringLiteral("{00024500-0000-0000-C000-000000000046}")), app);
  EXPECT_EQ(excel::Application::createObject(QStringLiteral("Word.Application")), nullptr);

  excel::Workbook& book = app->addWorkbook();
  excel::Worksheet& sheet = book.worksheet(1);
  sheet.setValue(QStringLiteral("D1"), QStringLiteral("СПЕЦИФИКАЦИЯ"));
  sheet.setValue(QStringLiteral("A2"), QStringLiteral("Марка"));
  sheet.setValue(QStringLiteral("C6"), QStringLiteral("4"));
  sheet.setValue(QStringLiteral("G6"), QStringLiteral("12.35"));
  sheet.setValue(QStringLiteral("A6"), QStringLiteral("Б01"));
  sheet.setValue(QStringLiteral("B7:C7"), 2.5);
  sheet.setValue(QStringLiteral("E6"), QStringLiteral("'007"));

  const QStringList files = app->flush();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("Книга1.xlsx"));
  EXPECT_TRUE(book.saved());
  const QString cells = readBack(files[0]);
  for (const char* expected : {"Лист1!D1='СПЕЦИФИКАЦИЯ'", "Лист1!A2='Марка'", "Лист1!C6=4",
                               "Лист1!G6=12.35", "Лист1!A6='Б01'", "Лист1!B7=2.5", "Лист1!C7=2.5",
                               "Лист1!E6='007'"})
    EXPECT_TRUE(cells.contains(QString::fromUtf8(expected))) << expected << "\n" << cells.toStdString();

  // A second workbook never overwrites the first, and an unchanged one is not written again.
  app->addWorkbook().worksheet(1).setValue(QStringLiteral("A1"), QStringLiteral("x"));
  const QStringList second = app->flush();
  ASSERT_EQ(second.size(), 1);
  EXPECT_EQ(QFileInfo(second[0]).fileName(), QStringLiteral("Книга2.xlsx"));
  excel::Application::resetForTesting();
}

// A new session beside the workbooks of an earlier one takes the first free
// "КнигаN.xlsx", as the README says, not "Книга1 (1).xlsx"; it overwrites none of them.
TEST(ExcelWorkbook, ANewSessionTakesTheFirstFreeBookNumber) {
  TempDir dir;
  ScopedEnv output("STEELSUITE_OUTPUT", dir.path().string());
  const QString folder = excel::Application::outputFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* earlier : {"Книга1.xlsx", "Книга3.xlsx"}) std::ofstream((dir.path() / "Excel" / earlier).string()) << "earlier";
  excel::Application::resetForTesting();
  excel::Application* app = excel::Application::createObject(QStringLiteral("Excel.Application"));
  ASSERT_NE(app, nullptr);
  QStringList names;
  for (int book = 0; book < 2; ++book) {
    app->addWorkbook().worksheet(1).setValue(QStringLiteral("A1"), QStringLiteral("x"));
    for (const QString& file : app->flush()) names << QFileInfo(file).fileName();
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("Книга2.xlsx"), QStringLiteral("Книга4.xlsx")}));
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("Книга1.xlsx"), QStringLiteral("Книга2.xlsx"), QStringLiteral("Книга3.xlsx"),
                         QStringLiteral("Книга4.xlsx")}));
  for (const char* earlier : {"Книга1.xlsx", "Книга3.xlsx"}) {
    std::ifstream in((dir.path() / "Excel" / earlier).string());
    std::string text;
    in >> text;
    EXPECT_EQ(text, "earlier") << earlier;
  }
  excel::Application::resetForTesting();
}

TEST(ExcelWorkbook, UnwritableFolderIsAnError) {
  TempDir dir;
  const auto blocker = dir / "file";
  QFile f(QString::fromStdString(blocker.string()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ScopedEnv output("STEELSUITE_OUTPUT", blocker.string());
  excel::Application::resetForTesting();
  excel::Application* app = excel::Application::createObject(QStringLiteral("Excel.Application"));
  app->addWorkbook().worksheet(1).setValue(QStringLiteral("A1"), 1);
  EXPECT_THROW(app->flush(), excel::ExcelError);
  excel::Application::resetForTesting();
}

// A workbook the folder refused was told once: with the folder put back, the program's end
// writes nothing, opens nothing and shows nothing, and the program ends normally.
TEST(ExcelAtExit, AFailedWorkbookIsOverOnceTold) {
  TempDir dir;
  std::ofstream(dir / "Excel") << "a file in the folder's place";
  ScopedEnv output("STEELSUITE_OUTPUT", dir.path().string());
  EXPECT_EXIT(liveAndEnd(
                  [&](excel::Application& excel, const platform::ui::ScriptedUi& ui) {
                    excel.addWorkbook().worksheet(1).setValue(QStringLiteral("A1"), QStringLiteral("Марка"));
                    QCoreApplication::processEvents();  // the write after the change: refused and told
                    if (ui.shown().size() != 1 || !ui.shown()[0].text.contains(QStringLiteral("Не удалось создать папку"))) {
                      std::cerr << "the refusal was not told once\n";
                      std::exit(1);
                    }
                    std::filesystem::remove(dir / "Excel");
                  },
                  {}),
              ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("QProcess")));
}

// The program that shows a workbook may still run when this one ends: it is let go, neither
// killed nor told about.
TEST(ExcelAtExit, TheWorkbooksProgramOutlivesTheProgramsEnd) {
  TempDir dir;
  std::filesystem::create_directories(dir / "bin");
  {
    std::ofstream opener(dir / "bin/xdg-open");
    opener << "#!/bin/sh\nexec sleep 5\n";  // long past the end, which follows at once
  }
  std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
  ScopedEnv output("STEELSUITE_OUTPUT", dir.path().string());
  ScopedEnv path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));
  EXPECT_EXIT(liveAndEnd(
                  [&](excel::Application& excel, const platform::ui::ScriptedUi&) {
                    // A desktop to open workbooks on, as the application was made offscreen.
                    qputenv("QT_QPA_PLATFORM", "xcb");
                    qputenv("DISPLAY", ":0");
                    excel.addWorkbook().worksheet(1).setValue(QStringLiteral("A1"), QStringLiteral("Марка"));
                    QCoreApplication::processEvents();
                  },
                  {QStringLiteral("Книга1.xlsx")}),
              ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("QProcess")));
}
