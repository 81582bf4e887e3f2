// The splash window of the start-up: product name, version, the current load step and a bar.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace zelmo::shell {

// The program's version as major.minor.revision.
inline constexpr int kVersionMajor = 2, kVersionMinor = 1, kVersionRevision = 327;

class SplashWindow : public QDialog {
  Q_OBJECT
 public:
  SplashWindow();
  // Shows the step text and lets the window repaint.
  void setStep(const QString& text);
  QProgressBar* progress() const { return loadProgress_; }
  QLabel* stepLabel() const { return lblData_; }
  QLabel* versionLabel() const { return label4_; }

 private:
  QLabel* lblData_;
  QLabel* label4_;
  QProgressBar* loadProgress_;
};

}  // namespace zelmo::shell
