// A window while a database waits for another program's lock: it repaints, shows the wait
// cursor, and nothing that could reach the waiting connection runs (timers, user input).
#include "platform/db/db.h"
#include "platform/ui/events.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// Notes its paints and the cursor each saw.
class PaintedWidget : public QWidget {
 public:
  int paints = 0;
  bool paintedWithWaitCursor = false;
  std::function<void()> onPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    paintedWithWaitCursor = cursor && cursor->shape() == Qt::WaitCursor;
    if (onPaint) onPaint();
  }
};

TEST(PaintingWhileDatabasesWait, TheWindowRepaintsUnderTheWaitCursorAndNoTimerRuns) {
  testing_support::TempDir dir;
  const std::filesystem::path file = dir / "held.mdb";
  {
    platform::db::Connection made = platform::db::Connection::create(file);
    made.execute("CREATE TABLE t(x)");
  }
  platform::db::Connection own(QString::fromStdString(file.string()));
  sqlite3* other = nullptr;  // another program, holding the write lock
  sqlite3_open(file.c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);

  PaintedWidget window;
  window.resize(200, 100);
  window.show();
  for (int i = 0; i < 20 && window.paints == 0; ++i) QApplication::processEvents();
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(0);
  window.paints = 0;
  window.update();
  // The other program lets go once the window has been painted during the wait; without the
  // painting the write would be refused after the whole wait.
  window.onPaint = [&] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };

  platform::ui::paintWhileDatabasesWait();
  EXPECT_NO_THROW(own.execute("INSERT INTO t VALUES (1)"));
  platform::db::setLockWaitHooks({});
  EXPECT_GE(window.paints, 1);
  EXPECT_TRUE(window.paintedWithWaitCursor);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  sqlite3_close(other);
}

}  // namespace
