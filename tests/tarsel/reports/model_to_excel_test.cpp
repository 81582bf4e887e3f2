// The model table to Excel: visible columns in display order without the sketch, rows as the
// model shows them, columns beyond "Z".
#include <gtest/gtest.h>

#include "platform/excel/excel.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/model_to_excel.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

namespace {

using namespace tarsel::reports;

TEST(ModelToExcel, MoreColumnsThanLetters) {
  QStandardItemModel model(1, 30);
  for (int c = 0; c < 30; ++c) model.setItem(0, c, new QStandardItem(QString("v%1").arg(c)));
  std::vector<int> all(30);
  for (int c = 0; c < 30; ++c) all[size_t(c)] = c;
  platform::excel::Worksheet sheet("Лист1");
  writeModelTable(model, exportedColumns(model, all), sheet);
  EXPECT_EQ(sheet.value("AD2").toString(), "v29");
}

TEST(ModelToExcel, VisibleColumnsInDisplayOrder) {
  QStandardItemModel model(2, 4);
  model.setHorizontalHeaderLabels({"Марка", "Эскиз", "Масса, кг real", "Длина"});
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
  model.item(1, 3)->setText("1250");
  // Shown as the window's grid would give them: the hidden column out, the last one moved first.
  const std::vector<int> columns = exportedColumns(model, {3, 0, 1});
  EXPECT_EQ(columns, (std::vector<int>{3, 0}));
  platform::excel::Worksheet sheet("Лист1");
  EXPECT_EQ(writeModelTable(model, columns, sheet), 2);
  EXPECT_EQ(sheet.value("A1").toString(), "Длина");
  EXPECT_EQ(sheet.value("B1").toString(), "Марка");
  EXPECT_EQ(sheet.value("A2").toString(), "r0c3");
  EXPECT_EQ(sheet.value("B3").toString(), "r1c0");
  EXPECT_EQ(sheet.value("A3").toDouble(), 1250);  // Excel keeps number-like text as a number
  EXPECT_FALSE(sheet.value("C1").isValid());
}

// The workbook is written when control returns to the event loop: the user learns where it
// went (no desktop program shows it here), or that it could not be written.
TEST(ModelToExcel, TheUserIsToldWhereTheWorkbookWentOrThatItFailed) {
  testing_support::TempDir dir;
  const QString blocker = QString::fromStdString((dir / "file").string());
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem("v"));
  const struct {
    std::string output;
    const char* told;
  } cases[] = {{(dir / "out").string(), "Книга1.xlsx записана в папку"},
               {blocker.toStdString(), "Не удалось создать папку"}};  // no folder can be made there
  for (const auto& c : cases) {
    auto& ui = platform::ui::ScriptedUi::install();
    testing_support::ScopedEnv output(platform::excel::Application::kOutputVariable, c.output);
    platform::excel::Application::resetForTesting();
    exportModelTableToExcel(model, {0});
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.shown().size(), 1u) << c.told;
    EXPECT_TRUE(ui.shown()[0].text.contains(QString::fromUtf8(c.told))) << ui.shown()[0].text.toStdString();
    platform::excel::Application::resetForTesting();
  }
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString((dir / "out" / "Excel" / "Книга1.xlsx").string())));
}

}  // namespace
