// Dragging an item on a designer page of 100 items: one mouse movement through the window
// (box texts, stored tokens, the page laid out and every shown widget placed and refreshed)
// against storing the same two numbers in the model alone.
#include "zelmo/design_window/design_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
using zelmo::design_window::DesignWindow;
using zelmo::designer::DialogPage;

constexpr int kItems = 100;

QApplication& application() {
  static int argc = 1;
  static char name[] = "zelmo_designer_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A page of kItems edit boxes at places of their own, all on page 1.
DialogPage bigPage() {
  QStringList rows;
  for (int k = 0; k < kItems; ++k) rows << u"i0 i1 i%1 i%2 i40 i40 i4 sNone"_s.arg(k % 5 * 130).arg(k / 5 * 12);
  return zelmo::designer::readDialogPage(u"i1 i2"_s, rows.join(u' '), {}, {});
}

void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void BM_DragThroughTheWindow(benchmark::State& state) {
  application();
  DialogPage page = bigPage();
  DesignWindow window(page, {});
  window.show();
  QWidget* caption = window.part(kItems / 2, zelmo::design_window::PartRole::Caption);
  sendMouse(caption, QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    ++step;
    sendMouse(caption, QEvent::MouseMove, {3.0 + (step % 2 ? 20 : -20), 3.0 + (step % 2 ? 10 : -10)}, Qt::LeftButton);
  }
  sendMouse(caption, QEvent::MouseButtonRelease, {3, 3}, Qt::NoButton);
  state.counters["items"] = kItems;
}
BENCHMARK(BM_DragThroughTheWindow)->Unit(benchmark::kMicrosecond);

void BM_StoreTheNumbersOnly(benchmark::State& state) {
  DialogPage page = bigPage();
  int step = 0;
  for (auto _ : state) {
    ++step;
    benchmark::DoNotOptimize(zelmo::designer::applyBox(page, kItems / 2, zelmo::designer::PropertyBox::X, 100 + step % 2));
    benchmark::DoNotOptimize(zelmo::designer::applyBox(page, kItems / 2, zelmo::designer::PropertyBox::Y, 50 + step % 2));
  }
}
BENCHMARK(BM_StoreTheNumbersOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
