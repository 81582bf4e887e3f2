// The small "Working ..." window of import and export: a progress bar and one line of text.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace zelmo::shell {

class WorkingWindow : public QDialog {
  Q_OBJECT
 public:
  explicit WorkingWindow(QWidget* owner = nullptr);
  QProgressBar* bar() const { return bar_; }
  QLabel* label() const { return label_; }

 private:
  QProgressBar* bar_;
  QLabel* label_;
};

// The procedures that drive the one window; each lets the window repaint. Values are whole
// numbers of any size: a value below the minimum is taken as the minimum, one above the
// maximum leaves the bar where it was.
namespace working {
void showWorking(int minimum, int maximum, int value, const QString& text, QWidget* owner = nullptr);
// With mode "+" the value is added to the bar's value, otherwise it is the new value.
void setWorkingValue(int value, const QString& mode);
void setWorkingText(const QString& text);
void setWorkingMax(int maximum);
void hideWorking();
WorkingWindow* window();  // the shown window, or nullptr
}  // namespace working

}  // namespace zelmo::shell
