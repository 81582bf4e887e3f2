// The Excel attachment's result codes and cell writes as the reports use them.
#include "tarsel/model/excel_link.h"

#include <gtest/gtest.h>

#include "platform/excel/excel.h"
#include "tests/support/temp_dir.h"

using namespace tarsel;

TEST(ExcelLink, AttachAndWriteCells) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv output("STEELSUITE_OUTPUT", dir.path().string());
  platform::excel::Application::resetForTesting();

  EXPECT_EQ(AttachExcel(QStringLiteral("Word.Application")).code, 1);
  ExcelAttachment a = AttachExcel(QString::fromLatin1(kExcelProgId));
  ASSERT_EQ(a.code, 0);
  EXPECT_TRUE(a.application->visible());
  EXPECT_EQ(a.application->windowState(), platform::excel::Application::WindowState::Normal);
  ASSERT_NE(a.worksheet, nullptr);
  EXPECT_EQ(SetExcelCell(*a.worksheet, QStringLiteral("B1"), QStringLiteral("ВЕДОМОСТЬ")), 0);
  EXPECT_EQ(SetExcelCell(*a.worksheet, QStringLiteral("C7"), QStringLiteral("12.50")), 0);
  EXPECT_EQ(SetExcelCell(*a.worksheet, QStringLiteral("7C"), QStringLiteral("x")), 1);
  EXPECT_EQ(a.worksheet->value(QStringLiteral("C7")), QVariant(12.5));
  EXPECT_EQ(FindWorksheet(*a.workbook, QStringLiteral("Лист1")), 1);
  EXPECT_EQ(FindWorksheet(*a.workbook, QStringLiteral("Нет")), 0);

  // A second attachment finds the running Excel and adds a second workbook.
  ExcelAttachment b = AttachExcel(QString::fromLatin1(kExcelProgId));
  EXPECT_EQ(b.application, a.application);
  EXPECT_EQ(a.application->workbookCount(), 2);
  // The file variant: an open workbook is found by name; a file that is not open is refused.
  EXPECT_EQ(AttachExcel(QString::fromLatin1(kExcelProgId), QStringLiteral("/x/книга1"), QStringLiteral("Лист1")).code, 0);
  EXPECT_EQ(AttachExcel(QString::fromLatin1(kExcelProgId), QStringLiteral("/x/Книга1"), QStringLiteral("Sheet9")).code, 5);
  EXPECT_EQ(AttachExcel(QString::fromLatin1(kExcelProgId), QStringLiteral("/x/other.xlsx"), QStringLiteral("Лист1")).code, 3);
  EXPECT_EQ(a.application->flush().size(), 2);
  platform::excel::Application::resetForTesting();
}
