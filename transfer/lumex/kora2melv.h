// Lumex's dialog: one button that starts the reader, a status label and a progress bar.
#pragma once

#include "platform/ui/events.h"
#include "transfer/lumex/lumex_arguments.h"
#include "transfer/lumex/transfer_session.h"

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace transfer {

inline constexpr const char* kLumexCaption = "Импорт проекта Kora";

class Tkora2melv : public QDialog {
  Q_OBJECT
 public:
  Tkora2melv(const LumexArguments& arguments, ReaderCommand reader, QWidget* parent = nullptr);
  ~Tkora2melv() override;

  TransferSession& session() { return session_; }
  // Presses the button as soon as the dialog has been shown (and found AutoCAD's window).
  void startWhenShown() { startWhenShown_ = true; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void formShow();
  void bloadprClick();
  void importStarted(int elementCount);
  void importFailed(const QString& why);
  void handOver();
  void showWaiting();

  LumexArguments arguments_;
  TransferSession session_;
  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPushButton* Bloadpr;
  std::optional<platform::ui::WaitCursor> waitCursor_;
  bool shown_ = false;
  bool startWhenShown_ = false;
};

}  // namespace transfer
