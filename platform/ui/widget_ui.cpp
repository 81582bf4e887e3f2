// Message boxes, input boxes and pickers as Qt dialogs.
#include "platform/ui/widget_ui.h"

#include "platform/ui/file_dialogs.h"
#include "platform/ui/file_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace platform::ui {

namespace {

struct ButtonMap {
  QMessageBox::StandardButton qt;
  MessageResult result;
};

std::vector<ButtonMap> buttonsOf(Buttons buttons) {
  using B = QMessageBox;
  using R = MessageResult;
  switch (buttons) {
    case Buttons::Ok: return {{B::Ok, R::Ok}};
    case Buttons::OkCancel: return {{B::Ok, R::Ok}, {B::Cancel, R::Cancel}};
    case Buttons::YesNo: return {{B::Yes, R::Yes}, {B::No, R::No}};
    case Buttons::YesNoCancel: return {{B::Yes, R::Yes}, {B::No, R::No}, {B::Cancel, R::Cancel}};
    case Buttons::RetryCancel: return {{B::Retry, R::Retry}, {B::Cancel, R::Cancel}};
    case Buttons::AbortRetryIgnore: return {{B::Abort, R::Abort}, {B::Retry, R::Retry}, {B::Ignore, R::Ignore}};
  }
  return {{B::Ok, R::Ok}};
}

QMessageBox::Icon iconOf(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QWidget* parentWindow() { return QApplication::activeWindow(); }

// Right of the frame where the screen has room, else left of it, kept on the screen.
void placeBeside(QWidget& box, const QRect& frame) {
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect(frame.topLeft(), box.size());
  const QSize size = box.frameGeometry().size();
  int x = frame.right() + 1;
  if (x + size.width() > room.right() + 1) x = frame.left() - size.width();
  x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
  const int y = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
  box.move(x, y);
}

// An input box that takes its place beside a frame once it has its final size, as it is shown.
class InputBox : public QInputDialog {
 public:
  InputBox(QWidget* parent, std::optional<QRect> beside) : QInputDialog(parent), beside_(beside) {}

 protected:
  void showEvent(QShowEvent* event) override {
    if (beside_) placeBeside(*this, *beside_);
    QInputDialog::showEvent(event);
  }

 private:
  std::optional<QRect> beside_;
};

std::optional<QString> runFileDialog(QFileDialog::AcceptMode mode, const QString& title, const QString& filter,
                                     const QString& initialDir, const QString& defaultExt) {
  QFileDialog dialog(parentWindow(), title, initialDir, toQtFilter(filter));
  listFilesByNameOnly(dialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QString suffix = defaultExt;
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

MessageResult WidgetUi::messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) {
  const std::vector<ButtonMap> map = buttonsOf(buttons);
  // No window can be made before the application exists or while it is being destroyed: the
  // text goes to the error output and the box counts as closed without a button.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QCoreApplication::closingDown()) {
    qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
    return map.back().result;
  }
  QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, parentWindow());
  for (const ButtonMap& b : map) box.addButton(b.qt);
  box.setDefaultButton(map.front().qt);
  const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const ButtonMap& b : map)
    if (b.qt == clicked) return b.result;
  // Closed without a button: the last choice, which is Cancel, No or Ignore where there is one.
  return map.back().result;
}

std::optional<QString> WidgetUi::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                          const std::optional<QRect>& beside) {
  InputBox dialog(parentWindow(), beside);
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  dialog.setTextValue(defaultText);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

std::optional<QString> WidgetUi::openFileName(const QString& title, const QString& filter, const QString& initialDir,
                                              const QString& defaultExt) {
  return runFileDialog(QFileDialog::AcceptOpen, title, filter, initialDir, defaultExt);
}

std::optional<QString> WidgetUi::saveFileName(const QString& title, const QString& filter, const QString& initialDir,
                                              const QString& defaultExt) {
  return runFileDialog(QFileDialog::AcceptSave, title, filter, initialDir, defaultExt);
}

std::optional<QString> WidgetUi::chooseFolder(const QString& title, const QString& initialDir) {
  QFileDialog dialog(parentWindow(), title, initialDir);
  listFilesByNameOnly(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace platform::ui
