// The file dialogs judge the files they list by name alone: a file swapped for a named pipe while
// a dialog lists it never holds the dialog.
#include "platform/ui/file_dialogs.h"
#include "platform/ui/widget_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/swapping_pipe.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::ui::NameOnlyIconProvider;

TEST(FileDialogs, IconsAndTypesComeFromTheNameAlone) {
  const testing_support::TempDir dir;
  std::ofstream(dir / "x.rul") << "SQLite format 3";
  testing_support::SwappingPipe swapping(dir / "x.rul");
  const NameOnlyIconProvider provider;
  const QString file = QString::fromStdString((dir / "x.rul").string());
  EXPECT_TRUE(swapping.neverWaits(2000, [&] {
    provider.icon(QFileInfo(file));
    provider.type(QFileInfo(file));
  }));
  EXPECT_GT(swapping.swaps(), 0);
  const QFileInfo folder(QString::fromStdString(dir.path().string()));
  EXPECT_EQ(provider.type(folder), QAbstractFileIconProvider().type(folder));
}

// Rejects the file dialog once it has listed its folder for a while.
void rejectFileDialogAfter(int ms) {
  QTimer::singleShot(ms, [ms] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    else rejectFileDialogAfter(ms);
  });
}

TEST(FileDialogs, AnOpenDialogListingAFileSwappedForAPipeNeverWaits) {
  const testing_support::TempDir dir;
  std::ofstream(dir / "x.rul") << "SQLite format 3";
  std::ofstream(dir / "y.rul") << "SQLite format 3";
  testing_support::SwappingPipe swapping(dir / "x.rul");
  platform::ui::WidgetUi ui;
  std::optional<QString> chosen;
  EXPECT_TRUE(swapping.neverWaits(1, [&] {
    rejectFileDialogAfter(1000);
    chosen = ui.openFileName("Open", "Rules (*.rul)|*.rul", QString::fromStdString(dir.path().string()), "rul");
  }, std::chrono::seconds(5)));
  EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
