// The drawing area under a burst of automation calls (a program drawing a table, one entity per
// call): it shows the result without painting once per call.
#include "cadhost/drawing_view.h"
#include "platform/cad/facades.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <gtest/gtest.h>

using namespace platform::cad;

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void runEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(DrawingView, ABurstOfDrawingCallsPaintsAFewTimesNotOncePerCall) {
  cadhost::HostApplication host;
  host.session().open(std::make_unique<Drawing>());
  cadhost::DrawingView view(host);
  view.resize(400, 300);
  view.show();
  runEventsFor(100);
  PaintCounter counter;
  view.installEventFilter(&counter);

  const auto space = api::Application::inProcess(host.session()).activeDocument().modelSpace();
  constexpr int kCalls = 200;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kCalls; ++i) {
    space.addLine(Point{0, double(i), 0}, Point{100, double(i), 0});
    QCoreApplication::processEvents();  // a server goes back to its event loop between requests
  }
  const qint64 burst = clock.elapsed();
  runEventsFor(200);
  EXPECT_GE(counter.paints, 1) << "the drawn lines are shown";
  EXPECT_LE(counter.paints, 2 + burst / 20) << kCalls << " calls in " << burst << " ms";
}
