// The progress window and the procedures that show, move and hide it.
#include "zelmo/shell/progress_window.h"

#include "platform/ui/events.h"
#include "zelmo/language/twips.h"
#include "zelmo/shell/text_tables.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelmo::shell {

using language::kTwipsPerPixel;

namespace {
// 7008 by 480 twips.
constexpr int kWidth = 7008 / kTwipsPerPixel;
constexpr int kHeight = 480 / kTwipsPerPixel;
QPointer<WorkingWindow> shown;
}  // namespace

WorkingWindow::WorkingWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar(this)),
      label_(new QLabel(this)) {
  setObjectName("frmWorking1");
  bar_->setObjectName("prbWorking");
  label_->setObjectName("lblWorking");
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  setMinimumSize(kWidth, kHeight);
  setModal(false);
}

namespace working {

WorkingWindow* window() { return shown.data(); }

void showWorking(int minimum, int maximum, int value, const QString& text, QWidget* owner) {
  if (!shown) shown = new WorkingWindow(owner);
  QProgressBar* bar = shown->bar();
  bar->setMinimum(minimum);
  bar->setMaximum(std::max(minimum, maximum));
  bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
  shown->label()->setText(text);
  shown->setWindowTitle(capText(291));
  shown->show();
  platform::ui::processEvents();
}

void setWorkingValue(int value, const QString& mode) {
  if (!shown) return;
  QProgressBar* bar = shown->bar();
  const qint64 next = mode == u"+" ? qint64(bar->value()) + value : value;
  if (next <= bar->maximum()) bar->setValue(static_cast<int>(std::max<qint64>(next, bar->minimum())));
  platform::ui::processEvents();
}

void setWorkingText(const QString& text) {
  if (!shown) return;
  shown->label()->setText(text);
  platform::ui::processEvents();
}

void setWorkingMax(int maximum) {
  if (!shown) return;
  shown->bar()->setMaximum(std::max(maximum, shown->bar()->minimum()));
  platform::ui::processEvents();
}

void hideWorking() {
  if (shown) delete shown.data();
}

}  // namespace working
}  // namespace zelmo::shell
