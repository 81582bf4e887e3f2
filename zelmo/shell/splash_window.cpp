// The splash window: grey, centred, without frame buttons; its picture is painted, not loaded.
#include "zelmo/shell/splash_window.h"

#include "platform/ui/events.h"
#include "zelmo/language/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace zelmo::shell {

using language::kTwipsPerPixel;

namespace {
QLabel* makeLabel(const QString& text, const QString& family, double points, bool bold, const QString& colour,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  label->setFont(font);
  label->setStyleSheet("color: " + colour + ";");
  label->setAlignment(Qt::AlignCenter);
  return label;
}
}  // namespace

SplashWindow::SplashWindow() : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("frmSplash");
  // 7380 by 4236 twips, light grey behind a dark picture band.
  setFixedSize(7380 / kTwipsPerPixel, 4236 / kTwipsPerPixel);
  setStyleSheet("QDialog#frmSplash { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f3b5a, "
                "stop:1 #c0c0c0); }");
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(makeLabel("Zelmo", "Arial", 36, true, "yellow", this));
  layout->addWidget(makeLabel("for ZorvaSteel", "Arial", 12, true, "yellow", this));
  label4_ = makeLabel(QStringLiteral("version %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision),
                      "Arial", 10.5, true, "yellow", this);
  label4_->setObjectName("Label4");
  layout->addWidget(label4_);
  layout->addStretch(1);
  lblData_ = makeLabel("Loading data ...", "Tahoma", 9, true, "black", this);
  lblData_->setObjectName("lblData");
  layout->addWidget(lblData_);
  loadProgress_ = new QProgressBar(this);
  loadProgress_->setObjectName("loadProgress");
  loadProgress_->setTextVisible(false);
  loadProgress_->hide();
  layout->addWidget(loadProgress_);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

void SplashWindow::setStep(const QString& text) {
  lblData_->setText(text);
  platform::ui::processEvents();
}

}  // namespace zelmo::shell
